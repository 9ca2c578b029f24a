#include "output_route.h"

namespace toolset::platform {

namespace {

// The route of a file on disk that the output may replace, before any file is made: refused as
// opening it for writing would be, written where it stands through the stream that leads to it,
// or copied over it from memory where no file may be renamed over it. OUTPUT_RENAMED_INTO_PLACE
// stands for every route through a temporary file.
OutputRoute route_before_a_temporary_file(const OutputFacts& facts) {
  if (facts.standard_stream && !facts.is_input) return OUTPUT_WRITTEN_THROUGH_STREAM;
  if (facts.access == OutputAccess::READ_ONLY_FILE_SYSTEM && !facts.mount_point) return OUTPUT_REFUSED_FOLDER_READ_ONLY;
  if (facts.access != OutputAccess::WRITABLE || facts.protected_by_flag) return OUTPUT_REFUSED;
  if (facts.mount_point) return OUTPUT_COPIED_FROM_MEMORY;
  return OUTPUT_RENAMED_INTO_PLACE;
}

// The route through the temporary file, once made or refused: renamed over the file with its
// identity, or copied over it where no file of ours may take its place.
OutputRoute route_through_a_temporary_file(const OutputFacts& facts) {
  if (facts.temporary == Attempt::REFUSED) {
    return facts.kind == OutputKind::FILE_ON_DISK ? OUTPUT_REFUSED_FOLDER_READ_ONLY : OUTPUT_REFUSED;
  }
  if (facts.temporary != Attempt::DONE) return OUTPUT_REFUSED;
  if (facts.kind == OutputKind::NOTHING) return OUTPUT_RENAMED_INTO_PLACE;
  if (facts.open_elsewhere) return OUTPUT_COPIED_INTO_PLACE;
  switch (facts.identity) {
    case Attempt::DONE: return OUTPUT_RENAMED_INTO_PLACE;
    case Attempt::REFUSED: return OUTPUT_COPIED_INTO_PLACE;
    case Attempt::NOT_MADE:
    case Attempt::FAILED: break;
  }
  return OUTPUT_REFUSED;
}

}  // namespace

bool temporary_file_may_serve(const OutputFacts& facts) {
  switch (facts.kind) {
    case OutputKind::NOTHING: return true;
    case OutputKind::FILE_ON_DISK: return route_before_a_temporary_file(facts) == OUTPUT_RENAMED_INTO_PLACE;
    case OutputKind::UNREACHABLE:
    case OutputKind::DEVICE_OR_PIPE: break;
  }
  return false;
}

OutputRoute choose_output_route(const OutputFacts& facts) {
  switch (facts.kind) {
    case OutputKind::UNREACHABLE: return OUTPUT_REFUSED;
    case OutputKind::DEVICE_OR_PIPE:
      return facts.standard_stream ? OUTPUT_WRITTEN_THROUGH_STREAM : OUTPUT_WRITTEN_WHERE_IT_STANDS;
    case OutputKind::NOTHING: break;
    case OutputKind::FILE_ON_DISK: {
      OutputRoute route = route_before_a_temporary_file(facts);
      if (route != OUTPUT_RENAMED_INTO_PLACE) return route;
      break;
    }
  }
  return route_through_a_temporary_file(facts);
}

}  // namespace toolset::platform
