// VOXrep /PO: the strings of the groups a translation file would hold, as
// the entries of a PO file (UTF-8) for the target language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file_list.h"
#include "line_group.h"
#include "program_frame.h"

namespace vox {

// The language whose lines hold the texts to translate (the msgids).
inline constexpr std::string_view kPoMainTag = kDefaultTag;

// The code between "VOX(" and ")" of `tag`: "it" for VOX(it).
std::string_view LanguageCode(std::string_view tag);

// The header entry: the target language, the main language, UTF-8.
void WritePoHeader(RunContext& ctx, const FileList& files);

// The entries of one source: one per distinct text of its groups' main
// lines, with every place it stands at, written after the whole source was
// read. Failures as ExtractFile reports them.
void ExtractPoFile(RunContext& ctx, LineGroup& group, const FileNode& node);

}  // namespace vox
