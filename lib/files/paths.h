// Names and paths: separators, name parts, backup names and the
// case-insensitive resolution of every path the programs touch.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "ascii_fold.h"
#include "folded_names.h"

namespace vox {

// A name typed on the command line or read from a translation file: "\" is a
// directory separator there too.
std::string NormalizeSeparators(std::string_view name);

// Everything up to and including the last "/"; empty when there is none.
std::string_view DirectoryPart(std::string_view path);
// After the directory part, up to (not including) the last "."; the whole rest
// when it holds no ".".
std::string_view NamePart(std::string_view path);
// From the last "." after the directory part to the end; empty when none.
std::string_view Extension(std::string_view path);
// Directory + name part + ".bak".
std::string BackupName(std::string_view path);
// The extension is ".BAK" in any ASCII case.
bool IsBackupName(std::string_view name);

// Errors that mean "there is nothing here", not "something is in the way".
inline bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

// Resolves `path` one component at a time through `names`: an entry spelled
// exactly so wins; else the first entry, in ascending byte order, equal when
// ASCII letters are folded; else the component as given (a new name). "/"
// separates components.
// Returns 0, or the errno of a directory it had to search and could not read
// (the spelling of the rest is then unknown; *resolved holds it as given). A
// directory that does not exist is no error.
int ResolvePathChecked(FoldedNames& names, std::string_view path, std::string* resolved);
// ResolvePathChecked for a path whose directory part is resolved already:
// only its last component is looked for.
int ResolveLastName(FoldedNames& names, std::string_view path, std::string* resolved);
// The reason to give when an operation on a path resolved by
// ResolvePathChecked failed with `error`: a name that seems not to exist
// because a directory could not be listed fails for the listing's reason.
inline int ReasonForResolved(int error, int resolve_error) {
  return error == ENOENT && resolve_error != 0 ? resolve_error : error;
}

}  // namespace vox
