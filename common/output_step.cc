/*
 * Carries an output file through creation, writes and completion, reporting failures and the final
 * name on the console. start_output must succeed before write_output_bytes and complete_output,
 * and the step holds the file, name and language between those calls.
 */
#include "output_step.h"

#include "common_messages.h"

namespace toolset {

int start_output(OutputStep& step, const char* name, const char* input_name, const Language& language,
    const Message<const char*>& cannot_open, const ToolIdentity& tool) {
  // The name is stored before creation because complete_output later reports it.
  step.name = name;
  step.language = language;
  switch (platform::output_file_create(step.file, name, input_name)) {
    case platform::OUTPUT_CREATED: break;
    case platform::OUTPUT_NOT_CREATED: print(STANDARD_ERROR, language, cannot_open, name); return -1;
    case platform::OUTPUT_FOLDER_READ_ONLY: print(STANDARD_ERROR, language, folder_read_only, name); return -1;
  }
  // Console text is redirected before the banner so that nothing written afterwards can land in
  // the output file.
  if (step.file.is_standard_error) platform::console_drop_error_text();
  if (step.file.is_standard_output) platform::console_send_output_to_error();
  print_work_banner(tool);
  return 0;
}

int write_output_bytes(OutputStep& step, const void* bytes, long length) {
  // Checking the length first keeps a negative value from being cast to a huge size_t.
  if (length >= 0 && platform::output_file_write(step.file, bytes, static_cast<std::size_t>(length)) == 0) return 0;
  platform::output_file_abandon(step.file);
  return -1;
}

int complete_output(OutputStep& step) {
  platform::OutputCompletion completion = platform::output_file_finish(step.file);
  if (completion == platform::OUTPUT_NOT_STORED) return -1;
  if (completion == platform::OUTPUT_STORED_MODE_KEPT) print(STANDARD_OUTPUT, mode_unchanged);
  print(STANDARD_OUTPUT, output_reported, step.name);
  return 0;
}

}  // namespace toolset
