/*
 * Replays a recorded call log on an in-memory model of one folder and hands a visitor the states a
 * power cut could leave there. The log text is first parsed into calls; each call is then applied
 * in turn, and after each one that could change the outcome the power is cut. The model holds two
 * versions of names and files, what the running program sees and what was last synced, plus the
 * folder operations made since the folder's sync. A cut joins a prefix of those operations with a
 * choice of old or new for each file's size and changed blocks. States are told apart by a hash,
 * so equal ones reach the visitor once.
 */
#include "tests/power_cut/crash_states.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <sstream>
#include <stdexcept>

namespace power_cut {
namespace {

// Unsynced file contents persist or are lost in units of this size, so a 10-byte write at offset
// 4090 touches blocks 0 and 1 and can be left half done.
constexpr std::size_t kBlock = 4096;

// Undoes the log's %XX escapes: in "a%20b" the digits after '%' are read as hex 20, a space, and
// `at` skips past them. A '%' with fewer than two characters after it is kept as it stands.
std::string unescape(std::string_view name) {
  std::string plain;
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (name[at] == '%' && at + 2 < name.size()) {
      unsigned value = 0;
      std::from_chars(name.data() + at + 1, name.data() + at + 3, value, 16);
      plain += static_cast<char>(value);
      at += 2;
    } else {
      plain += name[at];
    }
  }
  // The log writes an empty name as "-", because an empty field would be refused by word().
  return plain == "-" ? "" : plain;
}

// The fields of one record's line, read in turn.
class Fields {
 public:
  explicit Fields(std::string_view line) : line_(line) {}
  // Cuts the next field off the front of the line. Once the last field is taken the rest is empty,
  // so asking for one more throws instead of giving a blank value.
  std::string_view word() {
    std::size_t end = line_.find(' ');
    std::string_view word = line_.substr(0, end);
    line_ = end == std::string_view::npos ? std::string_view() : line_.substr(end + 1);
    if (word.empty()) throw std::runtime_error("a call log record ends early");
    return word;
  }
  std::uint64_t number(int base = 10) {
    std::string_view text = word();
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole field must be digits of the base: "12x" stops early and throws, as does a number
    // too large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size()) {
      throw std::runtime_error("a call log record has " + std::string(text) + " for a number");
    }
    return value;
  }
  std::string name() { return unescape(word()); }
  void owner(Call& call) {
    call.uid = static_cast<unsigned>(number());
    call.gid = static_cast<unsigned>(number());
    // The log prints the mode in octal, so "644" must be read in base 8 to give 420.
    call.mode = static_cast<unsigned>(number(8));
  }

 private:
  std::string_view line_;
};

// The bytes of a block of `bytes`, zeros beyond its end.
std::string block_of(const std::string& bytes, std::size_t block) {
  std::string part(kBlock, '\0');
  // A block wholly past the end stays all zeros. For 5000 bytes, block 1 is the last 904 bytes and
  // then 3192 zeros.
  if (block * kBlock < bytes.size()) {
    std::size_t length = std::min(kBlock, bytes.size() - block * kBlock);
    part.replace(0, length, bytes, block * kBlock, length);
  }
  return part;
}

// Rounds up, so that a partial last block counts: 0 gives 0, 4096 gives 1 and 4097 gives 2.
std::size_t blocks_in(std::size_t size) { return (size + kBlock - 1) / kBlock; }

// A state's identity: its names, its files' bytes and owners (their inodes
// by order of first use), and whether the writer had ended.
std::size_t hash_of(const CrashState& state) {
  std::string key = state.after_exit ? "E" : "-";
  std::map<Inode, std::size_t> order;
  for (const auto& [name, inode] : state.folder.names) {
    // A name whose inode was met before gets that inode's number again, so two names linked to one
    // file differ from two files with equal bytes (0 and 0 against 0 and 1).
    auto [at, added] = order.emplace(inode, order.size());
    key += name + '\0' + std::to_string(at->second) + '\0';
  }
  for (const auto& [inode, file] : state.folder.files) {
    auto at = order.find(inode);
    // A file from the start that no name holds any more has no number by first use, so its inode
    // stands for it.
    key +=
        '\1' + (at == order.end() ? "outside" + std::to_string(inode) : std::to_string(at->second));
    key += ' ' + std::to_string(file.uid) + ' ' + std::to_string(file.gid) + ' ' +
           std::to_string(file.mode) + '\0' + file.bytes;
  }
  return std::hash<std::string>()(key);
}

}  // namespace

// Parses the whole log or throws: an unknown kind or a cut record is not skipped, since the calls
// after it would then be applied to a wrong model.
std::vector<Call> read_call_log(std::string_view log) {
  static const std::map<std::string_view, Call::Kind> kKinds = {
      {"create", Call::Kind::create},     {"anonymous", Call::Kind::anonymous},
      {"truncate", Call::Kind::truncate}, {"write", Call::Kind::write},
      {"allocate", Call::Kind::allocate}, {"sync", Call::Kind::sync},
      {"sync-all", Call::Kind::sync_all}, {"rename", Call::Kind::rename},
      {"unlink", Call::Kind::unlink},     {"link", Call::Kind::link},
      {"meta", Call::Kind::meta}};
  std::vector<Call> calls;
  while (!log.empty()) {
    std::size_t end = log.find('\n');
    if (end == std::string_view::npos) throw std::runtime_error("a call log ends within a record");
    Fields fields(log.substr(0, end));
    // The log moves past the line before the fields are read, which leaves a write's bytes at its
    // front. The fields keep their own view of the line.
    log.remove_prefix(end + 1);
    auto kind = kKinds.find(fields.word());
    if (kind == kKinds.end()) throw std::runtime_error("a call log record of no known kind");
    Call call;
    call.kind = kind->second;
    switch (call.kind) {
      case Call::Kind::create:
        call.folder = fields.number();
        call.name = fields.name();
        call.inode = fields.number();
        fields.owner(call);
        break;
      case Call::Kind::anonymous:
      case Call::Kind::meta:
        call.inode = fields.number();
        fields.owner(call);
        break;
      case Call::Kind::truncate:
      case Call::Kind::allocate:
        call.inode = fields.number();
        call.size = fields.number();
        break;
      case Call::Kind::write: {
        call.inode = fields.number();
        call.offset = fields.number();
        std::size_t length = fields.number();
        // The bytes may hold line ends themselves, so they are taken by length and not by search.
        // After "write 7 0 3" come 3 bytes and a line end, 4 characters in all.
        if (log.size() < length + 1) throw std::runtime_error("a call log ends within a write");
        call.bytes = std::string(log.substr(0, length));
        log.remove_prefix(length + 1);
        break;
      }
      case Call::Kind::sync:
        call.inode = fields.number();
        break;
      case Call::Kind::sync_all:
        break;
      case Call::Kind::rename:
        call.folder = fields.number();
        call.name = fields.name();
        call.to_folder = fields.number();
        call.to_name = fields.name();
        break;
      case Call::Kind::unlink:
        call.folder = fields.number();
        call.name = fields.name();
        break;
      case Call::Kind::link:
        call.folder = fields.number();
        call.name = fields.name();
        call.inode = fields.number();
        break;
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

// Gives null both for a name that is absent and for a name whose inode has no file in the map.
const File* Folder::find(const std::string& name) const {
  auto named = names.find(name);
  if (named == names.end()) return nullptr;
  auto file = files.find(named->second);
  return file == files.end() ? nullptr : &file->second;
}

// The starting folder counts as fully synced, so both versions begin equal. The inodes it holds
// are kept in every state, even after their names are gone, so that their bytes can still be
// checked.
CrashStates::CrashStates(Inode folder, Folder before, Visit visit, Bounds bounds)
    : folder_(folder),
      bounds_(bounds),
      seen_(before),
      synced_names_(before.names),
      synced_files_(before.files),
      visit_(std::move(visit)) {
  for (const auto& [inode, file] : before.files) kept_.insert(inode);
}

// Brings the model up to one call and returns whether the states a cut could leave may have
// changed; false spares the caller a cut. Each inode put in the seen files is put in the synced
// files too, which the at() lookups of choices_for and persisted rely on.
bool CrashStates::apply(const Call& call) {
  auto file = seen_.files.find(call.inode);
  bool known = file != seen_.files.end();
  switch (call.kind) {
    case Call::Kind::create:
    case Call::Kind::anonymous: {
      File made{"", call.uid, call.gid, call.mode};
      seen_.files[call.inode] = made;
      // The synced copy is empty but has its owner and mode, so a state that keeps the name and
      // loses the contents shows an empty file.
      synced_files_[call.inode] = made;
      // A file without a name in this folder changes no state yet, but it is remembered because a
      // later link may bring it in.
      if (call.kind == Call::Kind::anonymous || call.folder != folder_) return false;
      seen_.names[call.name] = call.inode;
      unsynced_.push_back({FolderOperation::Kind::bind, call.name, "", call.inode});
      return true;
    }
    case Call::Kind::truncate:
      if (!known) return false;
      file->second.bytes.resize(call.size, '\0');
      return true;
    case Call::Kind::allocate:
      // The logged size is that of the whole file after the call, and an allocation only ever
      // grows the model's file.
      if (!known || call.size <= file->second.bytes.size()) return false;
      file->second.bytes.resize(call.size, '\0');
      return true;
    case Call::Kind::write: {
      if (!known) return false;
      std::string& bytes = file->second.bytes;
      // A write past the end fills the gap with zeros: 10 bytes at offset 100 of a 50-byte file
      // make it 110 bytes, with 50 to 99 zero.
      if (bytes.size() < call.offset + call.bytes.size()) {
        bytes.resize(call.offset + call.bytes.size(), '\0');
      }
      bytes.replace(call.offset, call.bytes.size(), call.bytes);
      return true;
    }
    case Call::Kind::sync:
      // Syncing the folder fixes its names but no file's bytes; syncing a file, below, fixes its
      // bytes but leaves its name among the unsynced operations.
      if (call.inode == folder_) {
        synced_names_ = seen_.names;
        unsynced_.clear();
        return true;
      }
      if (!known) return false;
      // Only the bytes need copying, since create and meta set owner and mode in both versions at
      // once.
      synced_files_[call.inode].bytes = file->second.bytes;
      return true;
    case Call::Kind::sync_all:
      synced_names_ = seen_.names;
      unsynced_.clear();
      for (const auto& [inode, seen] : seen_.files) synced_files_[inode].bytes = seen.bytes;
      return true;
    case Call::Kind::rename: {
      bool from_here = call.folder == folder_;
      bool to_here = call.to_folder == folder_;
      if (to_here && !from_here) {
        throw std::runtime_error("a rename into the folder from elsewhere: " + call.to_name);
      }
      if (!from_here || !seen_.names.contains(call.name)) return false;
      // A file moved out of the folder is, seen from here, an unlink of its name.
      if (!to_here) {
        seen_.names.erase(call.name);
        unsynced_.push_back({FolderOperation::Kind::unlink, call.name, "", 0});
        return true;
      }
      // Without this check the erase below would drop the name that was just set.
      if (call.name == call.to_name) return false;
      seen_.names[call.to_name] = seen_.names[call.name];
      seen_.names.erase(call.name);
      // Logged as one operation, so no state lies between the old target and the new one: the
      // target's name is held throughout.
      unsynced_.push_back({FolderOperation::Kind::rename, call.name, call.to_name, 0});
      return true;
    }
    case Call::Kind::unlink:
      if (call.folder != folder_ || !seen_.names.erase(call.name)) return false;
      unsynced_.push_back({FolderOperation::Kind::unlink, call.name, "", 0});
      return true;
    case Call::Kind::link:
      if (call.folder != folder_) return false;
      // A file whose contents were never recorded cannot be modelled, so the replay stops here.
      if (!known) throw std::runtime_error("a link to a file from elsewhere: " + call.name);
      seen_.names[call.name] = call.inode;
      unsynced_.push_back({FolderOperation::Kind::bind, call.name, "", call.inode});
      return true;
    case Call::Kind::meta:
      if (!known) return false;
      // Owner and mode go into both versions, so each later state shows the new ones, synced or
      // not.
      for (File* owned : {&file->second, &synced_files_[call.inode]}) {
        owned->uid = call.uid;
        owned->gid = call.gid;
        owned->mode = call.mode;
      }
      return true;
  }
  return false;
}

// Folder operations persist in the order they were made, so only prefixes are tried. With a bind
// of "a.tmp" and its rename to "a" pending, 0 gives the old names, 1 adds "a.tmp" and 2 has "a" on
// the new file. `operations` must not exceed the number pending.
std::map<std::string, Inode> CrashStates::names_after(std::size_t operations) const {
  std::map<std::string, Inode> names = synced_names_;
  for (std::size_t at = 0; at < operations; ++at) {
    const FolderOperation& operation = unsynced_[at];
    switch (operation.kind) {
      case FolderOperation::Kind::bind:
        names[operation.name] = operation.inode;
        break;
      case FolderOperation::Kind::rename:
        if (auto from = names.find(operation.name); from != names.end()) {
          names[operation.to_name] = from->second;
          names.erase(operation.name);
        }
        break;
      case FolderOperation::Kind::unlink:
        names.erase(operation.name);
        break;
    }
  }
  return names;
}

// The files a state holds: those its names hold, and those of the start.
std::vector<CrashStates::Choice> CrashStates::choices_for(
    const std::map<std::string, Inode>& names) const {
  std::set<Inode> held = kept_;
  for (const auto& [name, inode] : names) held.insert(inode);
  std::vector<Choice> choices;
  for (Inode inode : held) {
    const std::string& synced = synced_files_.at(inode).bytes;
    const std::string& now = seen_.files.at(inode).bytes;
    if (synced == now) continue;
    // Block -1 stands for the file's size, which can persist apart from its bytes.
    if (synced.size() != now.size()) choices.push_back({inode, -1});
    for (std::size_t block = 0; block < blocks_in(std::max(synced.size(), now.size())); ++block) {
      // Both sides are padded with zeros, so growth by zeros alone gives a size choice and no
      // block choice. A synced empty file that now holds 5000 nonzero bytes gives three choices:
      // size, block 0 and block 1.
      if (block_of(synced, block) != block_of(now, block)) {
        choices.push_back({inode, static_cast<std::int64_t>(block)});
      }
    }
  }
  return choices;
}

// Builds one state, starting from synced files. `taken` runs parallel to `choices`, which must
// come from choices_for with the names of the same number of operations, so that each chosen inode
// is held here.
Folder CrashStates::persisted(std::size_t operations, const std::vector<Choice>& choices,
                              const std::vector<bool>& taken) const {
  Folder folder;
  folder.names = names_after(operations);
  std::set<Inode> held = kept_;
  for (const auto& [name, inode] : folder.names) held.insert(inode);
  for (Inode inode : held) folder.files[inode] = synced_files_.at(inode);
  for (std::size_t at = 0; at < choices.size(); ++at) {
    if (choices[at].block >= 0) continue;
    // The new size: the blocks then taken old are the old bytes, or zeros past their end.
    folder.files[choices[at].inode].bytes.resize(seen_.files.at(choices[at].inode).bytes.size(),
                                                 '\0');
    if (!taken[at])
      folder.files[choices[at].inode].bytes = synced_files_.at(choices[at].inode).bytes;
  }
  // Blocks come after all sizes, because each is clipped to the size its file ended up with.
  for (std::size_t at = 0; at < choices.size(); ++at) {
    if (choices[at].block < 0 || !taken[at]) continue;
    std::string& bytes = folder.files[choices[at].inode].bytes;
    std::size_t start = static_cast<std::size_t>(choices[at].block) * kBlock;
    // A new block beyond the old size is lost with it. The state then equals that of another pick,
    // and add_state drops the repeat.
    if (start >= bytes.size()) continue;
    std::size_t length = std::min(kBlock, bytes.size() - start);
    bytes.replace(start, length,
                  block_of(seen_.files.at(choices[at].inode).bytes,
                           static_cast<std::size_t>(choices[at].block)),
                  0, length);
  }
  return folder;
}

// Used only for the told text. The current name comes first, then the synced one for a file since
// unlinked, then the bare inode.
std::string CrashStates::name_of(Inode inode) const {
  for (const auto& [name, held] : seen_.names) {
    if (held == inode) return name;
  }
  for (const auto& [name, held] : synced_names_) {
    if (held == inode) return name;
  }
  return "inode " + std::to_string(inode);
}

void CrashStates::cut_power(const std::string& moment, bool after_exit) {
  ++moments_;
  for (std::size_t operations = 0; operations <= unsynced_.size(); ++operations) {
    // Worked out anew for each prefix, as the names it leaves decide which files are held.
    std::vector<Choice> choices = choices_for(names_after(operations));
    std::vector<std::vector<bool>> picks;
    std::size_t n = choices.size();
    // The limit on n comes first so that the shift stays small. When the combinations fit the
    // bound all are tried: with n = 3, mask 5 takes choices 0 and 2, and with n = 0 there is a
    // single empty pick.
    if (n < 20 && (std::size_t{1} << n) <= bounds_.combinations) {
      for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask) {
        std::vector<bool> taken(n);
        for (std::size_t bit = 0; bit < n; ++bit) taken[bit] = (mask >> bit) & 1;
        picks.push_back(taken);
      }
    } else {
      // Too many to try all: everything old and everything new are always among the picks, and
      // random ones fill up to the bound.
      picks.push_back(std::vector<bool>(n, false));
      picks.push_back(std::vector<bool>(n, true));
      // The seed depends only on the moment and the prefix, so a replay of the same log makes the
      // same picks and a failing state can be met again.
      std::mt19937_64 random(moments_ * 1000 + operations);
      while (picks.size() < std::max<std::size_t>(bounds_.combinations, 2)) {
        std::vector<bool> taken(n);
        for (std::size_t bit = 0; bit < n; ++bit) taken[bit] = random() & 1;
        picks.push_back(taken);
      }
    }
    for (const std::vector<bool>& taken : picks) {
      std::ostringstream told;
      told << moment << "; " << operations << " of " << unsynced_.size()
           << " folder operations since its sync";
      Inode last = 0;
      for (std::size_t at = 0; at < n; ++at) {
        // Choices of one file stand together, so its name is told once, before the first of them.
        // After it "+" marks a block taken new and "-" one left old.
        if (choices[at].inode != last) told << "; " << name_of(choices[at].inode) << ":";
        last = choices[at].inode;
        if (choices[at].block < 0) {
          told << (taken[at] ? " new size" : " old size");
        } else {
          told << ' ' << choices[at].block << (taken[at] ? "+" : "-");
        }
      }
      add_state({persisted(operations, choices, taken), told.str(), after_exit});
    }
  }
}

void CrashStates::add_state(CrashState state) {
  // Only the first moment that leads to a state is told to the visitor. As the hash covers
  // `after_exit`, a state seen during the run is visited again after the writer's end.
  if (visited_.insert(hash_of(state)).second) visit_(state);
}

Replay visit_states(Inode folder, const Folder& before, const std::vector<Call>& calls,
                    bool ended_well, const CrashStates::Visit& visit, Bounds bounds) {
  CrashStates states(folder, before, visit, bounds);
  states.cut_power("before the first call");
  for (std::size_t at = 0; at < calls.size(); ++at) {
    // The number counts all records of the log from 1, also those that changed nothing, so it
    // leads straight to the record.
    if (states.apply(calls[at])) states.cut_power("after call " + std::to_string(at + 1));
  }
  // Made even if the last call changed nothing, because a writer that ended well may be held to
  // more than one cut off midway.
  if (ended_well) states.cut_power("after the writer's end", true);
  return {states.seen(), states.count()};
}

std::string describe(const Folder& folder) {
  std::ostringstream told;
  for (const auto& [name, inode] : folder.names) {
    const File& file = folder.files.at(inode);
    // The stream goes back to decimal after the mode; otherwise the next file's size and owner
    // would print in octal.
    told << name << " (" << file.bytes.size() << " bytes, " << file.uid << ":" << file.gid << " "
         << std::oct << file.mode << std::dec << ") ";
  }
  return told.str();
}

}  // namespace power_cut
