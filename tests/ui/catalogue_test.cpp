// The catalogue: the first run, the list of databases, adding one and saving the counts.
#include "ui/catalogue.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/file_lock.h"
#include "platform/runtime_error.h"
#include "screen/keys.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"
#include "ui/open_database.h"

namespace quarnel {
namespace {

using test::Dump;
using test::Entry;
using test::ReadBytes;
using test::ReadCatalogue;
using test::RowText;
using test::TextAt;
using test::WriteCatalogue;

std::vector<std::uint8_t> FreeSlotBytes() {
  const MapRefBytes b = EncodeMapRefEntry(MapRefEntry{});
  return {b.begin(), b.end()};
}

std::vector<std::uint8_t> SlotBytes(const std::vector<std::uint8_t>& file, int slot) {
  const auto at = file.begin() + slot * 50;
  return {at, at + 50};
}

struct CatalogueTest : test::SessionTest {
  // The work area, rows 2 to 19, holds nothing but white on blue spaces.
  bool WorkAreaClear(int first_row = 2) {
    for (int row = first_row; row <= 19; ++row)
      for (int col = 2; col <= 79; ++col) {
        const Cell c = screen.CellAt(col, row);
        if (c.ch != ' ' || c.attr != 0x1F) return false;
      }
    return true;
  }

  // A current database ALPHA, open, among `entries`.
  void WithCurrent(const std::vector<MapRefEntry>& entries, int slot) {
    WriteCatalogue(entries);
    s.CurrentEntry = entries[static_cast<std::size_t>(slot)];
    s.CurrentSlot = static_cast<std::int16_t>(slot);
    s.DatabaseCount = static_cast<std::int16_t>(entries.size());
    test::WriteDatabase(DatabaseFileName(s.CurrentEntry));
    s.Database.Open(DatabaseFileName(s.CurrentEntry));
  }
};

TEST_F(CatalogueTest, FirstRunAsksUntilANameAndADescriptionAreGiven) {
  auto prompt_shown = [&](int row, const std::string& prompt) {
    EXPECT_EQ(TextAt(screen, 6, row, static_cast<int>(prompt.size())), prompt) << Dump(screen);
  };
  term.Then([&] {
        prompt_shown(5, "FileName for Map Database : ");
        EXPECT_EQ(TextAt(screen, 34, 5, 8), "········");
      })
      .Key(keys::Enter)
      .Then([&] {
        prompt_shown(5, "FileName for Map Database : ");
        // The ten free slots are on disk before the first name is asked.
        const auto file = ReadBytes(kCatalogueFileName);
        ASSERT_EQ(file.size(), 500u);
        for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(SlotBytes(file, slot), FreeSlotBytes());
      })
      .Type("a/b")
      .Key(keys::Enter)
      .Then([&] { EXPECT_EQ(TextAt(screen, 34, 5, 8), "A/B·····"); })
      .Key(keys::Alt('d'))
      .Type("alpha")
      .Key(keys::Enter)
      .Then([&] { prompt_shown(8, "Description for Map : "); })
      .Type("  ")
      .Key(keys::Enter)
      .Then([&] { prompt_shown(8, "Description for Map : "); })
      .Key(keys::Home)
      .Type("Test")
      .Key(keys::Enter);
  CreateCatalogue(s);

  const auto file = ReadBytes(kCatalogueFileName);
  ASSERT_EQ(file.size(), 500u);
  const MapRefBytes first = EncodeMapRefEntry(Entry("ALPHA", "Test"));
  EXPECT_EQ(SlotBytes(file, 0), std::vector<std::uint8_t>(first.begin(), first.end()));
  for (int slot = 1; slot < 10; ++slot) EXPECT_EQ(SlotBytes(file, slot), FreeSlotBytes());
  EXPECT_EQ(s.CurrentEntry, Entry("ALPHA", "Test"));
  EXPECT_EQ(s.CurrentSlot, 0);
  EXPECT_EQ(s.DatabaseCount, 1);
  EXPECT_TRUE(WorkAreaClear()) << Dump(screen);
  EXPECT_TRUE(term.Drained());
}

TEST_F(CatalogueTest, StartupWithoutAUsableCatalogueIsAFirstRun) {
  for (bool file_of_free_slots : {false, true}) {
    std::remove(kCatalogueFileName);
    if (file_of_free_slots) WriteCatalogue({});
    s.StartingUp = true;
    term.Then([&] { EXPECT_EQ(TextAt(screen, 6, 5, 28), "FileName for Map Database : "); })
        .Type("gamma")
        .Key(keys::Enter)
        .Type("Third")
        .Key(keys::Enter);
    SelectAtStartup(s);
    EXPECT_EQ(s.CurrentEntry, Entry("GAMMA", "Third")) << file_of_free_slots;
    const auto slots = ReadCatalogue();
    ASSERT_EQ(slots.size(), 10u);
    EXPECT_EQ(slots[0], Entry("GAMMA", "Third"));
    EXPECT_EQ(slots[1].InUse, 0);
  }
}

TEST_F(CatalogueTest, CatalogueShorterThanTenSlotsEndsWithReadPastEnd) {
  MapRefBytes slot = EncodeMapRefEntry(Entry("ALPHA", "Test"));
  for (std::size_t size : {std::size_t{0}, std::size_t{50}, std::size_t{499}}) {
    std::vector<std::uint8_t> bytes(size, 0);
    std::copy_n(slot.begin(), std::min<std::size_t>(size, 50), bytes.begin());
    test::WriteBytes(kCatalogueFileName, bytes);
    try {
      SelectAtStartup(s);
      ADD_FAILURE() << "a catalogue of " << size << " bytes was read";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kDiskReadError) << size;
    }
    EXPECT_EQ(ReadBytes(kCatalogueFileName), bytes) << "the short catalogue is left as it was";
  }
}

TEST_F(CatalogueTest, ListShowsTheSlotsAndLoadsTheChosenOne) {
  WriteCatalogue({Entry("ALPHA", "Test", {42, 0, 1000, 7}), Entry("BET", "Second game"),
                  Entry("GAMMA", "Third", {1, 2, 3, 4})});
  term.Then([&] {
        EXPECT_EQ(RowText(screen, 2, 7, 74),
                  "│FileName│Description              │Class 0│Class 1│Class 2│Class 3│")
            << Dump(screen);
        EXPECT_EQ(test::AttrAt(screen, 7, 2), 0x1E);
        EXPECT_EQ(RowText(screen, 4, 7, 74),
                  "│ALPHA   │Test                     │     42│      0│   1000│      7│");
        EXPECT_EQ(RowText(screen, 5, 7, 74),
                  "│BET     │Second game              │      0│      0│      0│      0│");
        EXPECT_EQ(RowText(screen, 6, 7, 74),
                  "│GAMMA   │Third                    │      1│      2│      3│      4│");
        EXPECT_EQ(RowText(screen, 3, 3, 3), "┌");
        EXPECT_EQ(RowText(screen, 7, 77, 77), "┘");  // three rows: the box ends on row 7
        const std::string hint = " Enter-Choose Database / Arrow Keys-Move / Escape-Quit ";
        const int col = 40 - static_cast<int>(hint.size()) / 2;
        EXPECT_EQ(TextAt(screen, col, 19, static_cast<int>(hint.size())), hint);
        EXPECT_EQ(test::AttrAt(screen, col, 19), 0x70);
      })
      .Key(keys::Down)
      .Key(keys::Enter);
  EXPECT_TRUE(ChooseDatabase(s));

  EXPECT_EQ(w.pick_results.PickEndKey, 13);
  EXPECT_EQ(s.CurrentEntry, Entry("BET", "Second game"));
  EXPECT_EQ(s.CurrentSlot, 1);
  EXPECT_EQ(s.DatabaseCount, 3);
  EXPECT_TRUE(WorkAreaClear()) << Dump(screen);
}

TEST_F(CatalogueTest, AtStartupTheListCannotBeLeft) {
  WriteCatalogue({Entry("ALPHA", "Test"), Entry("BETA", "Second")});
  s.StartingUp = true;
  term.Then([&] {
        const std::string hint = " Enter-Choose Database / Arrow Keys-Move ";
        EXPECT_EQ(TextAt(screen, 40 - static_cast<int>(hint.size()) / 2, 19,
                         static_cast<int>(hint.size())),
                  hint);
      })
      .Key(keys::Escape)
      .Mouse({MouseEvent::Press, MouseButton::Right, 39, 12})
      .Mouse({MouseEvent::Release, MouseButton::Right, 39, 12})
      .Then([&] { EXPECT_EQ(RowText(screen, 4, 7, 15), "│ALPHA   "); })
      .Key(keys::Up)  // wraps from the first row to the last
      .Key(keys::Enter);
  SelectAtStartup(s);
  EXPECT_EQ(s.CurrentEntry, Entry("BETA", "Second"));
  EXPECT_EQ(s.CurrentSlot, 1);
  EXPECT_EQ(s.DatabaseCount, 2);
}

TEST_F(CatalogueTest, LeavingTheListKeepsTheCurrentDatabase) {
  struct Case {
    const char* what;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"Escape", [&] { term.Key(keys::Escape); }},
      {"right button",
       [&] {
         term.Mouse({MouseEvent::Press, MouseButton::Right, 39, 12});
       }},
  };
  for (const Case& c : cases) {
    WriteCatalogue({Entry("ALPHA", "Test"), Entry("BETA", "Second"), Entry("GAMMA", "Third")});
    s.CurrentEntry = Entry("GAMMA", "Third", {5, 5, 5, 5});
    s.CurrentSlot = 2;
    s.DatabaseCount = 7;  // left alone, whatever it is
    w.pick_results.PickedIndex = 0;
    term.Key(keys::Down);
    c.leave();
    EXPECT_FALSE(ChooseDatabase(s)) << c.what;
    EXPECT_EQ(w.pick_results.PickEndKey, 27) << c.what;
    EXPECT_EQ(s.CurrentEntry, Entry("GAMMA", "Third", {5, 5, 5, 5})) << c.what;
    EXPECT_EQ(s.CurrentSlot, 2);
    EXPECT_EQ(s.DatabaseCount, 7);
    const std::string header = "Current Database:GAMMA.DAT     Description:Third";
    EXPECT_EQ(test::CentredText(screen, 2, header), header) << Dump(screen);
    EXPECT_TRUE(WorkAreaClear(3));
  }
}

TEST_F(CatalogueTest, TenDatabasesAreAllListed) {
  std::vector<MapRefEntry> entries;
  for (int k = 0; k < 10; ++k) entries.push_back(Entry("DB" + std::to_string(k), "Game"));
  WriteCatalogue(entries);
  term.Then([&] {
        for (int k = 0; k < 10; ++k)
          EXPECT_EQ(RowText(screen, 4 + k, 7, 15), "│DB" + std::to_string(k) + "     ");
        EXPECT_EQ(RowText(screen, 14, 3, 3), "└") << Dump(screen);
      })
      .Key(keys::End)
      .Key(keys::Enter);
  EXPECT_TRUE(ChooseDatabase(s));
  EXPECT_EQ(s.CurrentSlot, 9);
  EXPECT_EQ(s.DatabaseCount, 10);
  EXPECT_EQ(s.CurrentEntry.FileName, "DB9");
}

TEST_F(CatalogueTest, NewDatabaseTakesTheFirstFreeSlot) {
  std::vector<MapRefEntry> entries = {Entry("ALPHA", "Test")};
  WithCurrent(entries, 0);
  // A free slot's reserved bytes stay as they are.
  auto file = ReadBytes(kCatalogueFileName);
  file[50 + 36] = 9;
  file[50 + 49] = 8;
  test::WriteBytes(kCatalogueFileName, file);
  s.Stats.PortsOfClass = {1, 2, 3, 40000};

  term.Then([&] {
        EXPECT_EQ(RowText(screen, 2, 2, 79), std::string(78, ' ')) << "header line erased";
        EXPECT_EQ(TextAt(screen, 6, 5, 28), "FileName for New Database : ") << Dump(screen);
      })
      .Type("beta")
      .Key(keys::Enter)
      .Then([&] { EXPECT_EQ(TextAt(screen, 6, 8, 27), "Description for Database : "); })
      .Key(keys::Enter);  // an empty description is taken
  EXPECT_TRUE(NewDatabase(s));

  const auto slots = ReadCatalogue();
  EXPECT_EQ(slots[0], Entry("ALPHA", "Test", {1, 2, 3, 32767})) << "counts saved, saturated";
  MapRefEntry added = Entry("BETA", "");
  added.Reserved1 = {9, 0, 0, 0};
  added.Reserved2 = {0, 8};
  EXPECT_EQ(slots[1], added);
  EXPECT_EQ(slots[2].InUse, 0);
  EXPECT_EQ(s.CurrentEntry, added);
  EXPECT_EQ(s.CurrentSlot, 1);
  EXPECT_EQ(s.DatabaseCount, 2);
  // The file is made before its slot is written, and is the current database file now.
  EXPECT_TRUE(s.Database.IsOpen());
  EXPECT_EQ(s.Database.name(), "BETA.DAT");
  EXPECT_EQ(ReadBytes("BETA.DAT"), test::DatabaseFileBytes());
  EXPECT_EQ(s.Stats, DatabaseStats{});
  const auto creating = test::WatchProgress(term.frames, "[ Creating Database - BETA.DAT ]");
  EXPECT_EQ(creating.appearances, 1);
  EXPECT_EQ(creating.most_blocks, 50);
  EXPECT_EQ(test::CentredText(screen, 2, "Current Database:BETA.DAT     Description:"),
            "Current Database:BETA.DAT     Description:");
  EXPECT_TRUE(WorkAreaClear(3)) << Dump(screen);
}

TEST_F(CatalogueTest, NewDatabaseWithARefusedNameChangesNothing) {
  for (const char* typed : {"", "   ", "a/b", "../x"}) {
    WithCurrent({Entry("ALPHA", "Test")}, 0);
    s.Stats.PortsOfClass = {4, 4, 4, 4};
    const auto before = ReadBytes(kCatalogueFileName);
    term.Type(typed).Key(keys::Enter);
    EXPECT_FALSE(NewDatabase(s)) << typed;
    EXPECT_EQ(ReadBytes(kCatalogueFileName), before) << typed;
    EXPECT_TRUE(s.Database.IsOpen());
    EXPECT_EQ(s.DatabaseCount, 1);
    EXPECT_EQ(RowText(screen, 2, 17, 63), "Current Database:ALPHA.DAT     Description:Test");
    EXPECT_TRUE(WorkAreaClear(3)) << Dump(screen);
    EXPECT_EQ(test::DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT", "MapRef.Dat"}));
    s.Database.Close();
  }
}

TEST_F(CatalogueTest, FullCatalogueIsRefusedBeforeANameIsAsked) {
  std::vector<MapRefEntry> entries;
  for (int k = 0; k < 10; ++k) entries.push_back(Entry("DB" + std::to_string(k), "Game"));
  WithCurrent(entries, 3);
  const auto before = ReadBytes(kCatalogueFileName);
  const std::string notice = " Catalogue Full: All 10 Databases In Use / Any Key-Continue ";
  term.Then([&] {
        const int col = 40 - static_cast<int>(notice.size()) / 2;
        EXPECT_EQ(TextAt(screen, col, 19, static_cast<int>(notice.size())), notice) << Dump(screen);
        EXPECT_EQ(test::AttrAt(screen, col, 19), 0x70);
        EXPECT_EQ(RowText(screen, 5, 2, 79), std::string(78, ' ')) << "no name asked";
      })
      .Key(keys::Char('x'));
  EXPECT_FALSE(NewDatabase(s));
  EXPECT_EQ(ReadBytes(kCatalogueFileName), before);
  EXPECT_EQ(s.CurrentSlot, 3);
  EXPECT_EQ(s.DatabaseCount, 10);
  EXPECT_TRUE(s.Database.IsOpen());
  const std::string header = "Current Database:DB3.DAT     Description:Game";
  EXPECT_EQ(test::CentredText(screen, 2, header), header);
  EXPECT_TRUE(WorkAreaClear(3)) << Dump(screen);
  EXPECT_TRUE(term.Drained());
}

TEST_F(CatalogueTest, SaveClassCountsRewritesOnlyTheCurrentSlot) {
  MapRefEntry second = Entry("BETA", "Second", {9, 9, 9, 9});
  second.Reserved1 = {1, 2, 3, 4};
  second.Reserved2 = {5, 6};
  WriteCatalogue({Entry("ALPHA", "Test"), second, Entry("GAMMA", "Third")});
  const auto before = ReadBytes(kCatalogueFileName);
  s.CurrentEntry = second;
  s.CurrentSlot = 1;
  s.Stats.PortsOfClass = {5, 0, 70, 8};
  SaveClassCounts(s);

  const auto after = ReadBytes(kCatalogueFileName);
  MapRefEntry saved = second;
  saved.ClassCounts = {5, 0, 70, 8};
  const MapRefBytes expected = EncodeMapRefEntry(saved);
  EXPECT_EQ(SlotBytes(after, 1), std::vector<std::uint8_t>(expected.begin(), expected.end()));
  for (int slot : {0, 2, 3, 9}) EXPECT_EQ(SlotBytes(after, slot), SlotBytes(before, slot));
  EXPECT_EQ(s.CurrentEntry, saved);
}

// A catalogue the program never writes itself: a free slot before a slot in use. The first
// run would wipe every database it names, so the program ends with run-time error 13 and
// leaves the file as it was.
TEST_F(CatalogueTest, ACatalogueWithAFreeSlotBeforeASlotInUseIsRefusedAsItIs) {
  const struct {
    const char* what;
    std::vector<int> used;  // slots in use, from 0
  } cases[] = {
      {"slot 1 free", {1, 2, 9}},
      {"slot 3 free", {0, 1, 4}},
      {"only slot 10", {9}},
  };
  for (const auto& c : cases) {
    std::vector<MapRefEntry> entries(10);
    for (int slot : c.used)
      entries[static_cast<std::size_t>(slot)] =
          Entry("DB" + std::to_string(slot), "Game", {1, 2, 3, 4});
    WriteCatalogue(entries);
    const auto before = ReadBytes(kCatalogueFileName);
    s.StartingUp = true;
    try {
      SelectAtStartup(s);
      ADD_FAILURE() << c.what << ": started";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kInvalidData) << c.what;
      EXPECT_EQ(e.Report(), "Runtime error 13: Invalid data (MapRef.Dat)");
    }
    EXPECT_EQ(ReadBytes(kCatalogueFileName), before) << c.what;
    EXPECT_EQ(test::DirectoryNames(), std::vector<std::string>{"MapRef.Dat"}) << c.what;
  }
}

// Another program's first run named its database while this one's name was typed: the
// catalogue it made is kept, and this database goes into the next free slot.
TEST_F(CatalogueTest, FirstRunsAtOnceKeepBothDatabases) {
  term.Type("alpha")
      .Key(keys::Enter)
      .Then([&] { WriteCatalogue({Entry("OTHER", "Theirs")}); })
      .Type("Mine")
      .Key(keys::Enter);
  CreateCatalogue(s);
  const auto slots = ReadCatalogue();
  EXPECT_EQ(slots[0], Entry("OTHER", "Theirs"));
  EXPECT_EQ(slots[1], Entry("ALPHA", "Mine"));
  EXPECT_EQ(slots[2].InUse, 0);
  EXPECT_EQ(s.CurrentSlot, 1);
  EXPECT_EQ(s.DatabaseCount, 2);

  // The other program made the catalogue and named its database before this one's first
  // run began: its catalogue is kept too.
  term.Then([&] { EXPECT_EQ(ReadCatalogue()[0], Entry("FIRST", "Theirs")) << "not replaced"; })
      .Type("beta")
      .Key(keys::Enter)
      .Type("Mine")
      .Key(keys::Enter);
  WriteCatalogue({Entry("FIRST", "Theirs")});
  CreateCatalogue(s);
  EXPECT_EQ(ReadCatalogue()[1], Entry("BETA", "Mine"));
}

TEST_F(CatalogueTest, AFirstRunWhoseSlotsWereAllTakenMeanwhileChoosesOne) {
  std::vector<MapRefEntry> entries;
  for (int k = 0; k < 10; ++k) entries.push_back(Entry("DB" + std::to_string(k), "Game"));
  const std::string notice = " Catalogue Full: All 10 Databases In Use / Any Key-Continue ";
  s.StartingUp = true;
  term.Type("alpha")
      .Key(keys::Enter)
      .Then([&] { WriteCatalogue(entries); })
      .Type("Mine")
      .Key(keys::Enter)
      .Then([&] { EXPECT_EQ(test::CentredText(screen, 19, notice), notice) << Dump(screen); })
      .Key(keys::Enter)
      .Then([&] { EXPECT_EQ(RowText(screen, 4, 7, 15), "│DB0     ") << Dump(screen); })
      .Key(keys::Down)
      .Key(keys::Enter);
  CreateCatalogue(s);
  EXPECT_EQ(s.CurrentEntry, entries[1]);
  EXPECT_EQ(s.CurrentSlot, 1);
  EXPECT_EQ(s.DatabaseCount, 10);
  EXPECT_EQ(ReadCatalogue(), entries);
}

// Two programs adding a database at once: the slot is the one free when it is written, so
// the other's new entry stays.
TEST_F(CatalogueTest, NewDatabaseTakesTheSlotFreeWhenItIsWritten) {
  WithCurrent({Entry("ALPHA", "Test")}, 0);
  term.Type("gamma")
      .Key(keys::Enter)
      .Then([&] {
        auto slots = ReadCatalogue();
        slots[1] = Entry("BETA", "Theirs");  // the other program's new database
        WriteCatalogue({slots[0], slots[1]});
      })
      .Type("Mine")
      .Key(keys::Enter);
  EXPECT_TRUE(NewDatabase(s));
  const auto slots = ReadCatalogue();
  EXPECT_EQ(slots[1], Entry("BETA", "Theirs"));
  EXPECT_EQ(slots[2], Entry("GAMMA", "Mine"));
  EXPECT_EQ(s.CurrentSlot, 2);
  EXPECT_EQ(s.DatabaseCount, 3);
}

// While another program keeps the catalogue locked (past the wait of about two seconds),
// each step that would read or change it shows the notice, waits for a key and does
// nothing.
TEST_F(CatalogueTest, ACatalogueLockedByAnotherProgramGivesTheNoticeAndChangesNothing) {
  const std::string notice = " Catalogue In Use By Another Quarnel / Any Key-Continue ";
  const struct {
    const char* what;
    std::function<void(CatalogueTest&)> step;
  } cases[] = {
      {"new database", [](CatalogueTest& t) { EXPECT_FALSE(NewDatabase(t.s)); }},
      {"saving the counts", [](CatalogueTest& t) { EXPECT_FALSE(SaveClassCounts(t.s)); }},
      {"choosing", [](CatalogueTest& t) { EXPECT_FALSE(ChooseDatabase(t.s)); }},
  };
  for (const auto& c : cases) {
    WithCurrent({Entry("ALPHA", "Test"), Entry("BETA", "Second")}, 0);
    s.Stats.PortsOfClass = {4, 4, 4, 4};
    const auto before = ReadBytes(kCatalogueFileName);
    RecordFile other(kMapRefEntrySize);
    other.Open(kCatalogueFileName);
    ASSERT_TRUE(other.TryLock(LockKind::Exclusive));
    const std::int64_t started = term.now();
    term.Then([&] {
          EXPECT_EQ(test::CentredText(screen, 19, notice), notice) << c.what << Dump(screen);
          EXPECT_EQ(test::AttrAt(screen, 40 - static_cast<int>(notice.size()) / 2, 19), 0x70);
          EXPECT_GE(term.now() - started, 2000) << "the notice comes after the wait";
        })
        .Key(keys::Char('x'));
    c.step(*this);
    EXPECT_TRUE(term.Drained()) << c.what;
    EXPECT_EQ(ReadBytes(kCatalogueFileName), before) << c.what;
    EXPECT_EQ(s.CurrentEntry, Entry("ALPHA", "Test")) << c.what;
    EXPECT_EQ(s.CurrentSlot, 0);
    EXPECT_TRUE(s.Database.IsOpen());
    s.Database.Close();
  }
}

// At start-up there is no way back: after each notice the catalogue is tried again.
TEST_F(CatalogueTest, AtStartupALockedCatalogueIsWaitedFor) {
  WriteCatalogue({Entry("ALPHA", "Test"), Entry("BETA", "Second")});
  const std::string notice = " Catalogue In Use By Another Quarnel / Any Key-Continue ";
  RecordFile other(kMapRefEntrySize);
  other.Open(kCatalogueFileName);
  ASSERT_TRUE(other.TryLock(LockKind::Exclusive));
  s.StartingUp = true;
  term.Then([&] { EXPECT_EQ(test::CentredText(screen, 19, notice), notice) << Dump(screen); })
      .Key(keys::Enter)
      .Then([&] {
        EXPECT_EQ(test::CentredText(screen, 19, notice), notice) << "still locked";
        other.Unlock();
      })
      .Key(keys::Enter)
      .Then([&] { EXPECT_EQ(RowText(screen, 5, 7, 15), "│BETA    ") << Dump(screen); })
      .Key(keys::Down)
      .Key(keys::Enter);
  SelectAtStartup(s);
  EXPECT_EQ(s.CurrentEntry, Entry("BETA", "Second"));
  EXPECT_TRUE(term.Drained());
}

}  // namespace
}  // namespace quarnel
