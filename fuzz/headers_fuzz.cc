// The translation file's header lines: ParseFileHeader and ParseGroupHeader
// over arbitrary lines, compared with a direct reading of their grammar; and
// the writers' lines, which must parse back to what was written: a group
// header of 78 characters with its two numbers, a file header with its name.
//
// Input: the line to parse. The same bytes also give the numbers, the name
// and the tag to write.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "output_file.h"
#include "sandbox_disk.h"
#include "translation_file.h"

namespace vox::fuzz {
namespace {

bool At(std::string_view s, size_t i, char c) { return i < s.size() && s[i] == c; }

size_t FirstNonBlank(std::string_view s) {
  size_t i = 0;
  while (At(s, i, ' ')) ++i;
  return i;
}

bool ReferenceFileHeader(std::string_view s, std::string* name) {
  name->clear();
  size_t p = FirstNonBlank(s);
  if (!At(s, p, '*')) return false;
  ++p;
  while (At(s, p, '=')) ++p;
  if (!At(s, p, '>')) return false;
  ++p;
  while (At(s, p, ' ')) ++p;
  for (const char* keyword = "FILE"; *keyword != '\0'; ++keyword, ++p) {
    if (!At(s, p, *keyword) && !At(s, p, static_cast<char>(*keyword + 32))) return false;
  }
  while (At(s, p, ' ')) ++p;
  if (!At(s, p, '[')) return false;
  for (++p; p < s.size() && s[p] != ']'; ++p) name->push_back(s[p]);
  return true;
}

// A run of digits, possibly empty; beyond 4294967295 it is "too large".
uint64_t ReferenceNumber(std::string_view s, size_t* p) {
  std::string digits;
  for (; *p < s.size() && s[*p] >= '0' && s[*p] <= '9'; ++*p) digits.push_back(s[*p]);
  const size_t nonzero = digits.find_first_not_of('0');
  if (nonzero == std::string::npos) return 0;
  digits.erase(0, nonzero);
  if (digits.size() > 10 || (digits.size() == 10 && digits > "4294967295")) return kNumberTooLarge;
  return std::stoull(digits);
}

bool ReferenceGroupHeader(std::string_view s, uint64_t* first, uint64_t* count) {
  size_t p = FirstNonBlank(s);
  if (!At(s, p, '[') || !At(s, p + 1, ']')) return false;
  p += 2;
  while (At(s, p, '-')) ++p;
  if (!At(s, p, '[')) return false;
  ++p;
  const uint64_t f = ReferenceNumber(s, &p);
  if (!At(s, p, ':')) return false;
  ++p;
  const uint64_t c = ReferenceNumber(s, &p);
  if (!At(s, p, ']')) return false;
  *first = f;
  *count = c;
  return true;
}

void CheckParsers(std::string_view line) {
  const auto where = [&]() -> std::string { return "line \"" + Escape(line) + "\""; };
  std::string name = "junk";
  std::string want_name;
  const bool file_header = ParseFileHeader(line, &name);
  FUZZ_CHECK(file_header == ReferenceFileHeader(line, &want_name), "file header: " + where());
  FUZZ_CHECK(name == want_name, "file name \"" + Escape(name) + "\": " + where());

  uint64_t first = 7;
  uint64_t count = 7;
  uint64_t want_first = 7;
  uint64_t want_count = 7;
  const bool group_header = ParseGroupHeader(line, &first, &count);
  FUZZ_CHECK(group_header == ReferenceGroupHeader(line, &want_first, &want_count),
             "group header: " + where());
  FUZZ_CHECK(first == want_first && count == want_count,
             "numbers " + std::to_string(first) + ":" + std::to_string(count) + ": " + where());
  FUZZ_CHECK(!(file_header && group_header), "both kinds: " + where());
}

// What `write` put out, without the line end it must end with.
template <typename Writer>
std::string WrittenLine(Writer write) {
  SandboxDisk capture;
  {
    OutputFile out(capture, 1, LineEnd::kCrLf);
    write(out);
  }
  std::string line = capture.standard_output();
  FUZZ_CHECK(line.ends_with("\r\n"), "written line \"" + Escape(line) + "\" lacks CR LF");
  line.resize(line.size() - 2);
  return line;
}

uint64_t Take64(std::string_view* bytes) {
  uint64_t n = 0;
  const size_t k = bytes->size() < 8 ? bytes->size() : 8;
  std::memcpy(&n, bytes->data(), k);
  bytes->remove_prefix(k);
  return n;
}

// Numbers of every width, small ones often.
uint64_t Shaped(uint64_t raw, uint8_t shape) {
  static constexpr uint64_t kLimits[] = {10, 101, 65536, 4294967296u, 0};
  const uint64_t limit = kLimits[shape % 5];
  return limit == 0 ? raw : raw % limit;
}

void CheckWriters(std::string_view bytes) {
  const uint8_t shape = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
  if (!bytes.empty()) bytes.remove_prefix(1);
  const uint64_t first = Shaped(Take64(&bytes), shape);
  const uint64_t count = Shaped(Take64(&bytes), shape / 5);
  const std::string numbers = std::to_string(first) + ":" + std::to_string(count);

  const std::string group =
      WrittenLine([&](OutputFile& out) { WriteGroupHeader(out, first, count); });
  FUZZ_CHECK(group.size() == kGroupHeaderWidth, "group header \"" + group + "\" for " + numbers);
  uint64_t f = 0;
  uint64_t c = 0;
  FUZZ_CHECK(ParseGroupHeader(group, &f, &c), "written group header not read: " + group);
  const uint64_t want_f = first > kMaxHeaderNumber ? kNumberTooLarge : first;
  const uint64_t want_c = count > kMaxHeaderNumber ? kNumberTooLarge : count;
  FUZZ_CHECK(f == want_f && c == want_c,
             "group header " + group + " read as " + std::to_string(f) + ":" + std::to_string(c));

  // The rest is the name, and after its first NUL the tag.
  const size_t nul = bytes.find('\0');
  const std::string_view name = bytes.substr(0, nul);
  const std::string_view tag = nul == std::string_view::npos ? "VOX(us)" : bytes.substr(nul + 1);
  const std::string header = WrittenLine([&](OutputFile& out) { WriteFileHeader(out, name, tag); });
  std::string read_name = "junk";
  FUZZ_CHECK(ParseFileHeader(header, &read_name),
             "written file header not read: " + Escape(header));
  FUZZ_CHECK(read_name == name.substr(0, name.find(']')),
             "file header \"" + Escape(header) + "\" read as \"" + Escape(read_name) + "\"");
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vox::fuzz::CheckParsers(bytes);
  vox::fuzz::CheckWriters(bytes);
  return 0;
}
