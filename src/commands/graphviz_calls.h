// Graphviz's functions, reached through its libraries opened at the first use rather than
// linked: loading them and the libraries they need in turn costs every command that never
// draws or lays out a map more than its own work. The map picture and the live map's layout
// share this one table, opened once for the life of the process.
#pragma once

#include <cgraph.h>
#include <gvc.h>

#include <stdexcept>
#include <string>

namespace quarnel {

// Each pointer has the type Graphviz's headers declare.
struct GraphvizCalls {
  decltype(&::gvContext) gvContext;
  decltype(&::gvFreeContext) gvFreeContext;
  decltype(&::gvLayout) gvLayout;
  decltype(&::gvFreeLayout) gvFreeLayout;
  decltype(&::gvRenderData) gvRenderData;
  decltype(&::gvFreeRenderData) gvFreeRenderData;
  decltype(&::agopen) agopen;
  decltype(&::agclose) agclose;
  decltype(&::agattr) agattr;
  decltype(&::agsafeset) agsafeset;
  decltype(&::agstrdup_html) agstrdup_html;
  decltype(&::agstrfree) agstrfree;
  decltype(&::agnode) agnode;
  decltype(&::agedge) agedge;
  decltype(&::agseterr) agseterr;
  decltype(&::agseterrf) agseterrf;
  decltype(&::Agdirected) Agdirected;      // variables: the descriptions of a directed
  decltype(&::Agundirected) Agundirected;  // and an undirected graph
};

// A library or one of its symbols could not be loaded. Reason() is the loader's own words,
// for the caller to put after its advice; what() puts a neutral advice before them.
class GraphvizUnavailable : public std::runtime_error {
 public:
  explicit GraphvizUnavailable(const std::string& reason);
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// The table, loaded at the first call; a failure throws GraphvizUnavailable and the next
// call tries again.
const GraphvizCalls& Graphviz();

}  // namespace quarnel
