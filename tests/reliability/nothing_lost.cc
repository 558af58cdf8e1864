/*
 * Compares the tree found after a rewrite with the trees before and after a clean run, and returns
 * one indented line per breach. The first pass judges what is present now, the second finds
 * planted names that have vanished, and the third ties rewritten sources to their backups. A
 * breach does not end the check, so one call reports problems from all three passes.
 */
#include "nothing_lost.h"

namespace vox::reliability {
namespace {

using test::Entry;
using test::IsTemporaryName;
using test::Printable;
using test::Tree;

bool Holds(const Tree& tree, const std::string& path, const Entry& entry) {
  auto it = tree.find(path);
  return it != tree.end() && it->second == entry;
}

}  // namespace

std::string CheckNothingLost(const RewriteStates& states, const Tree& now,
                             bool temporaries_allowed) {
  std::string breaches;
  auto breach = [&](const std::string& path, const std::string& what) {
    breaches += "  " + Printable(path) + ": " + what + "\n";
  };

  for (const auto& [path, entry] : now) {
    if (IsTemporaryName(path)) {
      if (!temporaries_allowed) breach(path, "temporary file left behind");
      continue;
    }
    auto backup = states.backups.find(path);
    if (backup != states.backups.end()) {
      // Its own old content, or the previous content of a source writing to it.
      bool allowed = Holds(states.before, path, entry);
      // With A.PRG and A.CH both writing to A.bak, the previous content of either one is accepted
      // here; the last pass looks at the pairing.
      for (const std::string& source : backup->second)
        allowed = allowed || Holds(states.before, source, entry);
      if (!allowed)
        breach(path, "backup holds neither its old content nor a source's previous one");
      continue;
    }
    const bool known = states.before.contains(path) || states.after.contains(path);
    if (!known) {
      breach(path, "entry that neither the planted tree nor a clean run has");
      continue;
    }
    if (!Holds(states.before, path, entry) && !Holds(states.after, path, entry))
      breach(path, "holds neither its previous nor its new content");
  }

  // The pass above sees only names that still exist, so a deleted entry shows up only here.
  for (const auto& [path, entry] : states.before) {
    if (!now.contains(path)) breach(path, "is gone");
  }

  // A source that holds its new content has its previous one in the backup,
  // unless another source sharing that backup came later.
  for (const auto& [backup, sources] : states.backups) {
    for (const std::string& source : sources) {
      auto old_it = states.before.find(source);
      auto new_it = states.after.find(source);
      if (old_it == states.before.end() || new_it == states.after.end()) continue;
      // A source that the clean run leaves unchanged, or that does not hold its new content yet,
      // needs no backup.
      if (old_it->second == new_it->second || !Holds(now, source, new_it->second)) continue;
      bool kept = false;
      // at() throws for a name missing from the planted tree, so the sources that share a backup
      // must all be planted.
      for (const std::string& sharer : sources)
        kept = kept || Holds(now, backup, states.before.at(sharer));
      if (!kept)
        breach(source, "rewritten, but its backup " + Printable(backup) +
                           " does not hold the previous content");
      if (sources.size() == 1 && !Holds(now, backup, old_it->second))
        breach(backup, "is not the previous content of its only source");
    }
  }
  return breaches;
}

}  // namespace vox::reliability
