/*
 * Checks the output-route choice against a table of cases, each a set of facts about the output's
 * file, the route choose_output_route must give, and whether temporary_file_may_serve leaves a
 * temporary file open. The parameterized test runs every row through both functions, the second on
 * a copy stripped of its attempts, as the gathering knows it before making any temporary file. A
 * second test checks that the table's expected routes include each of the seven routes. For
 * example, "MountPointMountedReadOnly" skips the read-only-file-system refusal because it is a
 * mount point, then is refused because its access is not WRITABLE.
 */
#include "output_route.h"

#include <gtest/gtest.h>

#include "case_names.h"

namespace {

using namespace toolset::platform;

// Short names so each row of the table fits as a positional list; the rows fill OutputFacts by
// aggregate initialization, so their order must follow the struct's fields.
constexpr OutputKind UNREACHABLE = OutputKind::UNREACHABLE;
constexpr OutputKind NOTHING = OutputKind::NOTHING;
constexpr OutputKind DEVICE_OR_PIPE = OutputKind::DEVICE_OR_PIPE;
constexpr OutputKind FILE_ON_DISK = OutputKind::FILE_ON_DISK;
constexpr OutputAccess WRITABLE = OutputAccess::WRITABLE;
constexpr OutputAccess NOT_WRITABLE = OutputAccess::NOT_WRITABLE;
constexpr OutputAccess READ_ONLY_FILE_SYSTEM = OutputAccess::READ_ONLY_FILE_SYSTEM;
constexpr Attempt NOT_MADE = Attempt::NOT_MADE;
constexpr Attempt DONE = Attempt::DONE;
constexpr Attempt REFUSED = Attempt::REFUSED;
constexpr Attempt FAILED = Attempt::FAILED;

// One row of the table: the facts, and the two answers they must give.
struct RouteCase {
  const char* name;
  OutputFacts facts;
  bool temporary_tried;  // whether the facts known before a temporary file leave a route through one open
  OutputRoute route;
};

// Lets gtest print a failing case by its name rather than by its bytes; it is found by
// argument-dependent lookup, so it stays in the same namespace as RouteCase.
void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

// Facts in the order of OutputFacts: kind, the input, a standard stream, access, a flag, a mount
// point, open elsewhere (Windows), the temporary file, the identity.
const RouteCase ROUTE_CASES[] = {
    {"NameLeadingNowhere", {UNREACHABLE, false, false, WRITABLE, false, false, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_REFUSED},
    {"Device", {DEVICE_OR_PIPE, false, false, WRITABLE, false, false, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_WRITTEN_WHERE_IT_STANDS},
    {"PipeOfStandardOutput", {DEVICE_OR_PIPE, false, true, WRITABLE, false, false, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_WRITTEN_THROUGH_STREAM},
    {"NewFile", {NOTHING, false, false, NOT_WRITABLE, false, false, false, DONE, NOT_MADE}, true,
        OUTPUT_RENAMED_INTO_PLACE},
    {"NewFileInAFolderThatTakesNone", {NOTHING, false, false, NOT_WRITABLE, false, false, false, REFUSED, NOT_MADE},
        true, OUTPUT_REFUSED},
    {"NewFileOnAFullDisk", {NOTHING, false, false, NOT_WRITABLE, false, false, false, FAILED, NOT_MADE}, true,
        OUTPUT_REFUSED},
    {"FileReplaced", {FILE_ON_DISK, false, false, WRITABLE, false, false, false, DONE, DONE}, true,
        OUTPUT_RENAMED_INTO_PLACE},
    {"InputReplaced", {FILE_ON_DISK, true, false, WRITABLE, false, false, false, DONE, DONE}, true,
        OUTPUT_RENAMED_INTO_PLACE},
    {"FileOfStandardOutput", {FILE_ON_DISK, false, true, WRITABLE, false, false, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_WRITTEN_THROUGH_STREAM},
    {"InputThatStandardOutputLeadsTo", {FILE_ON_DISK, true, true, WRITABLE, false, false, false, DONE, DONE}, true,
        OUTPUT_RENAMED_INTO_PLACE},
    // Windows: the stream's handle holds the input open, and no file may be moved over it.
    {"InputThatStandardOutputHoldsOpen", {FILE_ON_DISK, true, true, WRITABLE, false, false, true, DONE, NOT_MADE}, true,
        OUTPUT_COPIED_INTO_PLACE},
    {"FileHeldOpenByAnother", {FILE_ON_DISK, false, false, WRITABLE, false, false, true, DONE, NOT_MADE}, true,
        OUTPUT_COPIED_INTO_PLACE},
    {"FileNotWritable", {FILE_ON_DISK, false, false, NOT_WRITABLE, false, false, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_REFUSED},
    {"FileOnAReadOnlyFileSystem",
        {FILE_ON_DISK, false, false, READ_ONLY_FILE_SYSTEM, false, false, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_REFUSED_FOLDER_READ_ONLY},
    {"FileAppendOnlyOrImmutable", {FILE_ON_DISK, false, false, WRITABLE, true, false, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_REFUSED},
    {"MountPoint", {FILE_ON_DISK, false, false, WRITABLE, false, true, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_COPIED_FROM_MEMORY},
    {"MountPointThatIsTheInput", {FILE_ON_DISK, true, false, WRITABLE, false, true, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_COPIED_FROM_MEMORY},
    {"MountPointMountedReadOnly",
        {FILE_ON_DISK, false, false, READ_ONLY_FILE_SYSTEM, false, true, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_REFUSED},
    {"ImmutableMountPoint", {FILE_ON_DISK, false, false, WRITABLE, true, true, false, NOT_MADE, NOT_MADE}, false,
        OUTPUT_REFUSED},
    {"FileInAReadOnlyFolder", {FILE_ON_DISK, false, false, WRITABLE, false, false, false, REFUSED, NOT_MADE}, true,
        OUTPUT_REFUSED_FOLDER_READ_ONLY},
    {"FileOnAFullDisk", {FILE_ON_DISK, false, false, WRITABLE, false, false, false, FAILED, NOT_MADE}, true,
        OUTPUT_REFUSED},
    {"OwnerNotOursToGive", {FILE_ON_DISK, false, false, WRITABLE, false, false, false, DONE, REFUSED}, true,
        OUTPUT_COPIED_INTO_PLACE},
    {"IdentityThatCouldNotBeGiven", {FILE_ON_DISK, false, false, WRITABLE, false, false, false, DONE, FAILED}, true,
        OUTPUT_REFUSED},
};

// Rows where kind is NOTHING carry NOT_WRITABLE only as filler: neither function reads access for
// a new file, which goes straight to the temporary-file route.
class OutputRouteTable : public ::testing::TestWithParam<RouteCase> {};

// Each row's temporary_tried is true exactly where its temporary attempt is other than NOT_MADE,
// so the table never records an attempt the gathering would not have made.
TEST_P(OutputRouteTable, TheFactsChooseTheRoute) {
  const RouteCase& c = GetParam();
  EXPECT_EQ(choose_output_route(c.facts), c.route);
  // For a file on disk, temporary_file_may_serve reads only the facts before the attempts, so
  // clearing them checks that its answer does not rest on them.
  OutputFacts before = c.facts;  // as known before any temporary file
  before.temporary = NOT_MADE;
  before.identity = NOT_MADE;
  EXPECT_EQ(temporary_file_may_serve(before), c.temporary_tried);
}

// Each row becomes its own test, named through CaseName() from the row's name.
INSTANTIATE_TEST_SUITE_P(Routes, OutputRouteTable, ::testing::ValuesIn(ROUTE_CASES), CaseName());

// Every route is chosen by some case of the table.
TEST(OutputRouteTable, CoversEveryRoute) {
  // Checks the expected routes only; that the functions really produce them rests on the
  // parameterized test passing for the same rows.
  for (OutputRoute route :
      {OUTPUT_REFUSED, OUTPUT_REFUSED_FOLDER_READ_ONLY, OUTPUT_WRITTEN_WHERE_IT_STANDS, OUTPUT_WRITTEN_THROUGH_STREAM,
          OUTPUT_RENAMED_INTO_PLACE, OUTPUT_COPIED_INTO_PLACE, OUTPUT_COPIED_FROM_MEMORY}) {
    bool chosen = false;
    for (const RouteCase& c : ROUTE_CASES) chosen = chosen || c.route == route;
    EXPECT_TRUE(chosen) << route;
  }
}

}  // namespace
