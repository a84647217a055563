/*
 * Opens and reads text files through the platform layer, which does the work; a TextFile owns one
 * platform reader from construction to destruction, and errors and limits pass through unchanged.
 */
#include "doorkit/files/text_files.h"

#include "platform/byte_file.h"
#include "platform/file_check.h"
#include "platform/files.h"

namespace doorkit {

TextFile::TextFile(std::string_view name, NameLookup lookup)
    : file_(std::make_unique<platform::TextFile>(
          name, lookup == NameLookup::AsGiven ? platform::NameLookup::AsGiven : platform::NameLookup::AnyCase)) {}

// Must stay where the platform reader is a complete type, or unique_ptr could not delete it.
TextFile::~TextFile() = default;

bool TextFile::IsOpen() const { return file_->IsOpen(); }
int TextFile::Error() const { return file_->Error(); }
unsigned TextFile::Permissions() const { return file_->Permissions(); }

// The rules are copied field by field, so a field added to LineRules has no effect until it is
// passed on here.
bool TextFile::ReadLine(std::string& line, const LineRules& rules) {
  return file_->ReadLine(line, {.CrEnds = rules.CrEnds, .MaxBytes = rules.MaxBytes});
}

std::vector<std::string> ReadTextLines(std::string_view name, size_t most) {
  return platform::ReadTextLines(name, most);
}

int ReadWholeFile(const std::string& path, std::string& out, size_t most) {
  return platform::ReadWholeFile(path, out, most);
}

std::string FileReadProblem(std::string_view name) { return platform::FileReadProblem(name); }

}  // namespace doorkit
