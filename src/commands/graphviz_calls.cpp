#include "commands/graphviz_calls.h"

#include <optional>

#include "platform/shared_library.h"

namespace quarnel {

GraphvizUnavailable::GraphvizUnavailable(const std::string& reason)
    : std::runtime_error("Graphviz's library cannot be loaded (Debian: libgvc6): " + reason),
      reason_(reason) {}

namespace {

SharedLibrary OpenLibrary(const std::string& file_name) {
  std::string error;
  std::optional<SharedLibrary> library = SharedLibrary::Open(file_name, error);
  if (!library) throw GraphvizUnavailable(error);
  return *library;
}

// Looks up symbols of one library into the table, throwing at the first that is missing.
class Binder {
 public:
  explicit Binder(const SharedLibrary& library) : library_(library) {}

  template <typename Pointer>
  void operator()(const char* name, Pointer& pointer) const {
    std::string error;
    pointer = library_.Find<Pointer>(name, error);
    if (pointer == nullptr) throw GraphvizUnavailable(error);
  }

 private:
  const SharedLibrary& library_;
};

GraphvizCalls LoadGraphviz() {
  const SharedLibrary cgraph = OpenLibrary("libcgraph.so.6");
  const SharedLibrary gvc = OpenLibrary("libgvc.so.6");
  GraphvizCalls calls{};
  const Binder from_gvc(gvc);
  from_gvc("gvContext", calls.gvContext);
  from_gvc("gvFreeContext", calls.gvFreeContext);
  from_gvc("gvLayout", calls.gvLayout);
  from_gvc("gvFreeLayout", calls.gvFreeLayout);
  from_gvc("gvRenderData", calls.gvRenderData);
  from_gvc("gvFreeRenderData", calls.gvFreeRenderData);
  const Binder from_cgraph(cgraph);
  from_cgraph("agopen", calls.agopen);
  from_cgraph("agclose", calls.agclose);
  from_cgraph("agattr", calls.agattr);
  from_cgraph("agsafeset", calls.agsafeset);
  from_cgraph("agstrdup_html", calls.agstrdup_html);
  from_cgraph("agstrfree", calls.agstrfree);
  from_cgraph("agnode", calls.agnode);
  from_cgraph("agedge", calls.agedge);
  from_cgraph("agseterr", calls.agseterr);
  from_cgraph("agseterrf", calls.agseterrf);
  from_cgraph("Agdirected", calls.Agdirected);
  from_cgraph("Agundirected", calls.Agundirected);
  return calls;
}

}  // namespace

const GraphvizCalls& Graphviz() {
  static const GraphvizCalls calls = LoadGraphviz();
  return calls;
}

}  // namespace quarnel
