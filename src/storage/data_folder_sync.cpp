// The data folder's half for several computers on one DATA through a
// file-sync engine: the bases kept outside DATA, conflict copies and group
// files left behind merged, and this machine's own changes kept until seen.
#include "groups/deletion_journal.h"
#include "platform/text_lines.h"
#include "storage/data_folder.h"
#include "storage/data_folder_names.h"
#include "storage/line_merge.h"
#include "storage/sync_names.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace storage {

using names::GroupNumber;
using names::NameOf;

std::vector<AnsiString> DataFolder::currentNames() const {
    // The names as ALIAS holds them now: another computer may have
    // renumbered the files since this machine last read them. Read only
    // when it is no longer what is known of it.
    const auto known = known_.find(Alias());
    if (known != known_.end() && platform::StampOf(Alias()) == known->second.stamp) return names_;
    try {
        if (platform::StampOf(Alias()).exists)
            return platform::SplitLines(platform::ReadRegularFile(resolve(Alias()), 1 << 24).bytes);
    } catch (const EFileError&) {
    }
    return {};
}

AnsiString DataFolder::groupNameOf(const AnsiString& path) const {
    if (!synced_) return {};
    const std::vector<AnsiString> now = currentNames();
    for (size_t i = 0; i < now.size(); ++i)
        if (GroupFile(static_cast<int>(i)) == path) return now[i];
    return {};
}

AnsiString DataFolder::groupHolding(const std::vector<AnsiString>& lines, const AnsiString& preferred,
                                    const AnsiString& besides) {
    // The group file that shares the most lines with `lines`: a version of
    // a group that a file-sync engine brought under another number (the
    // two computers numbered the groups differently for a moment) goes to
    // its own group, not to the one that has the number here.
    if (lines.empty()) return preferred;
    std::set<AnsiString> wanted(lines.begin(), lines.end());
    const auto shared = [&](const AnsiString& file) {
        long long n = 0;
        try {
            if (!platform::StampOf(file).exists) return 0LL;
            platform::FileStamp stamp;
            for (const AnsiString& l : readLines(file, stamp, false)) n += wanted.count(l) ? 1 : 0;
        } catch (const EFileError&) {
        }
        return n;
    };
    AnsiString best = preferred;
    long long most = shared(preferred);
    for (const AnsiString& name : platform::FileNamesIn(dir_)) {
        if (GroupNumber(name) == 0 || dir_ + name == preferred || dir_ + name == besides) continue;
        const long long n = shared(dir_ + name);
        if (n > most) {
            most = n;
            best = dir_ + name;
        }
    }
    return best;
}

long long DataFolder::now() const { return Seconds ? Seconds() : QDateTime::currentSecsSinceEpoch(); }

AnsiString DataFolder::byNameFile(const AnsiString& name) const {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha1).toHex().left(16);
    return state_ + "group." + digest.toStdString();
}

std::optional<std::vector<AnsiString>> DataFolder::knownByName(const AnsiString& name) const {
    if (state_.empty()) return std::nullopt;
    auto kept = keptLines(byNameFile(name));
    // The name first: another name of the same digest is not this group.
    if (!kept || kept->empty() || kept->front() != name) return std::nullopt;
    kept->erase(kept->begin());
    return kept;
}

void DataFolder::keepByName(const AnsiString& name, const std::vector<AnsiString>& lines) {
    if (state_.empty() || !synced_ || name.empty()) return;
    std::vector<AnsiString> out;
    out.reserve(lines.size() + 1);
    out.push_back(name);
    out.insert(out.end(), lines.begin(), lines.end());
    try {
        platform::ReplaceWholeFile(byNameFile(name), platform::JoinLines(out));
    } catch (const EFileError&) {
        // Without it the group's file is only not checked.
    }
}

void DataFolder::forgetNamesBut(const std::vector<AnsiString>& groupNames) {
    if (state_.empty() || !synced_) return;
    const std::set<AnsiString> keep(groupNames.begin(), groupNames.end());
    for (const AnsiString& file : platform::FileNamesIn(state_)) {
        if (file.compare(0, 6, "group.") != 0) continue;
        try {
            const std::vector<AnsiString> first =
                platform::SplitLines(platform::ReadRegularFile(state_ + file, 4096).bytes);
            if (!first.empty() && keep.count(first.front())) continue;
        } catch (const EFileError&) {
        }
        platform::DeleteFile(state_ + file);
    }
    loadUnsettled();
    bool dropped = false;
    for (auto it = unsettled_.begin(); it != unsettled_.end();)
        if (keep.count(it->first)) {
            ++it;
        } else {
            it = unsettled_.erase(it);
            dropped = true;
        }
    if (dropped) saveUnsettled();
}

void DataFolder::repairMisplaced(const std::vector<AnsiString>& groupNames, SyncChanges& changes) {
    // A group file that has held another group's lines for a while: the
    // engine put that group's version from another computer, which still
    // numbered the groups the old way, over this one's. Its lines join
    // their group, and the group of this number gets back its lines as
    // this machine knew them.
    if (state_.empty() || !synced_) return;
    loadUnsettled();
    for (size_t i = 0; i < groupNames.size(); ++i) {
        const AnsiString& name = groupNames[i];
        const AnsiString file = GroupFile(static_cast<int>(i));
        // Read again where it changed since last looked at, or was not in
        // place then.
        const platform::FileStamp stampNow = platform::StampOf(file);
        const auto looked = looked_.find(file);
        if (!unsettled_.count(name) && looked != looked_.end() && looked->second == stampNow) continue;
        looked_[file] = stampNow;
        try {
            platform::FileStamp stamp;
            const std::vector<AnsiString> lines =
                stampNow.exists ? readLines(file, stamp, false) : std::vector<AnsiString>{};
            if (holdsItsGroup(file, lines, false)) continue;
            if (now() - unsettled_[name] < RepairSeconds) continue;
            // Only a version that holds none of what was known of the
            // group: one that shares some is another computer's version of
            // it, taken once it has stood long enough.
            if (sharedLines(expectedOf(name), lines) > 0) continue;
            const AnsiString owner = groupOfLines(lines, groupNames, name);
            const std::vector<AnsiString> known = knownByName(name).value_or(std::vector<AnsiString>{});
            if (owner == name) {
                // No other group's either. A version that kept some of the
                // group's lines is the other computer's deletion, taken
                // once it has stood long enough; one that kept none but
                // holds lines the group never had is another group's (one
                // deleted meanwhile, say): both go into the file, nothing
                // lost.
                const std::set<AnsiString> had(known.begin(), known.end());
                if (lines.empty() ||
                    std::any_of(lines.begin(), lines.end(), [&](const AnsiString& l) { return had.count(l); }))
                    continue;
                const std::vector<AnsiString> both = UnionLines(known, lines);
                platform::ReplaceWholeFile(resolve(file), platform::JoinLines(both));
                remember(file, platform::StampOf(file), &both, false);
                keepByName(name, both);
                changes.groupFiles.insert(file);
                unsettled_.erase(name);
                saveUnsettled();
                continue;
            }
            if (!owner.empty()) {
                const auto at = std::find(groupNames.begin(), groupNames.end(), owner);
                const AnsiString ownerFile = GroupFile(static_cast<int>(at - groupNames.begin()));
                const std::vector<AnsiString> theirs = platform::StampOf(ownerFile).exists
                                                           ? readLines(ownerFile, stamp, false)
                                                           : std::vector<AnsiString>{};
                if (!holdsItsGroup(ownerFile, theirs, false)) continue; // that one not in place either: later
                const std::vector<AnsiString> joined = UnionLines(theirs, lines);
                if (joined != theirs) {
                    platform::ReplaceWholeFile(resolve(ownerFile), platform::JoinLines(joined));
                    remember(ownerFile, platform::StampOf(ownerFile), &joined, false);
                    changes.groupFiles.insert(ownerFile);
                }
            }
            platform::ReplaceWholeFile(resolve(file), platform::JoinLines(known));
            remember(file, platform::StampOf(file), &known, false);
            changes.groupFiles.insert(file);
            unsettled_.erase(name);
            saveUnsettled();
        } catch (const EFileError& e) {
            tell(file, e.Message());
        }
    }
}

void DataFolder::learnGroups(const std::vector<AnsiString>& groupNames) {
    // Each group's lines by its name, for the groups this machine has not
    // read yet: what tells a group's file from another's.
    if (state_.empty() || !synced_) return;
    for (size_t i = 0; i < groupNames.size(); ++i) {
        const AnsiString& name = groupNames[i];
        if (name.empty() || std::count(groupNames.begin(), groupNames.end(), name) != 1 ||
            platform::FileExists(byNameFile(name)))
            continue;
        const AnsiString file = GroupFile(static_cast<int>(i));
        try {
            platform::FileStamp stamp;
            if (platform::StampOf(file).exists) keepByName(name, readLines(file, stamp, false));
        } catch (const EFileError&) {
        }
    }
}

void DataFolder::keepGone(const AnsiString& name) {
    if (state_.empty() || !synced_) return;
    const auto known = knownByName(name);
    if (!known || known->empty()) return;
    std::vector<AnsiString> out{name};
    out.insert(out.end(), known->begin(), known->end());
    try {
        const AnsiString file = byNameFile(name);
        platform::ReplaceWholeFile(state_ + "gone." + file.substr(file.rfind('.') + 1), platform::JoinLines(out));
    } catch (const EFileError&) {
        return;
    }
    QDir dir(platform::PathToQt(state_));
    const QFileInfoList gone = dir.entryInfoList({"gone.*"}, QDir::Files, QDir::Time);
    for (int i = 20; i < gone.size(); ++i) QFile::remove(gone[i].filePath());
}

std::vector<std::vector<AnsiString>> DataFolder::goneGroups() const {
    std::vector<std::vector<AnsiString>> out;
    if (state_.empty()) return out;
    for (const AnsiString& file : platform::FileNamesIn(state_)) {
        if (file.compare(0, 5, "gone.") != 0) continue;
        auto kept = keptLines(state_ + file);
        if (!kept || kept->size() < 2) continue;
        kept->erase(kept->begin());
        out.push_back(std::move(*kept));
    }
    return out;
}

void DataFolder::renamedGroups(const std::vector<AnsiString>& before, const std::vector<AnsiString>& after) {
    if (before.size() != after.size()) return;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        if (const auto kept = knownByName(before[i])) keepByName(after[i], *kept);
    }
}

void DataFolder::loadUnsettled() {
    if (unsettledLoaded_ || state_.empty()) return;
    unsettledLoaded_ = true;
    const auto kept = keptLines(state_ + "unsettled");
    if (!kept) return;
    // "SECONDS NAME"
    for (const AnsiString& l : *kept) {
        const auto space = l.find(' ');
        if (space == AnsiString::npos) continue;
        unsettled_[l.substr(space + 1)] = std::strtoll(l.c_str(), nullptr, 10);
    }
}

void DataFolder::saveUnsettled() {
    if (state_.empty()) return;
    std::vector<AnsiString> out;
    for (const auto& [name, since] : unsettled_) out.push_back(std::to_string(since) + " " + name);
    try {
        platform::ReplaceWholeFile(state_ + "unsettled", platform::JoinLines(out));
    } catch (const EFileError&) {
    }
}

size_t DataFolder::sharedLines(const std::vector<AnsiString>& a, const std::vector<AnsiString>& b) {
    std::map<AnsiString, long long> have;
    for (const AnsiString& l : b) ++have[l];
    size_t shared = 0;
    for (const AnsiString& l : a) {
        const auto it = have.find(l);
        if (it != have.end() && it->second > 0) {
            --it->second;
            ++shared;
        }
    }
    return shared;
}

std::vector<AnsiString> DataFolder::expectedOf(const AnsiString& name) {
    // What a version from outside should hold of the group: what this
    // machine knew of it, less what it added itself and the other computer
    // may not have seen yet.
    std::vector<AnsiString> expected = knownByName(name).value_or(std::vector<AnsiString>{});
    loadPending();
    if (const auto p = pending_.find(name); p != pending_.end())
        for (const AnsiString& l : p->second.added)
            if (const auto at = std::find(expected.begin(), expected.end(), l); at != expected.end())
                expected.erase(at);
    return expected;
}

bool DataFolder::holdsItsGroup(const AnsiString& path, const std::vector<AnsiString>& lines, bool keep) {
    if (!synced_ || state_.empty() || !isGroupFile(path)) return true;
    const std::vector<AnsiString> groupNames = currentNames();
    AnsiString name;
    for (size_t i = 0; i < groupNames.size(); ++i)
        if (GroupFile(static_cast<int>(i)) == path) name = groupNames[i];
    // A name that repeats cannot tell its group's lines from the other's.
    if (name.empty() || std::count(groupNames.begin(), groupNames.end(), name) != 1) return true;
    const std::vector<AnsiString> expected = expectedOf(name);
    bool holds = true;
    // An empty or missing file holds no other group's lines: a save there
    // makes a file that the merges of a deletion's undo or of a file left
    // behind take to its group.
    if (!expected.empty() && !lines.empty()) holds = sharedLines(expected, lines) * 2 >= expected.size();
    loadUnsettled();
    if (!holds) {
        const auto [since, fresh] = unsettled_.emplace(name, now());
        if (fresh) saveUnsettled();
        if (now() - since->second < SettleSeconds) return false;
        // So long: another computer changed the group itself that much.
    }
    if (unsettled_.erase(name)) saveUnsettled();
    if (keep) keepByName(name, lines);
    return true;
}

bool DataFolder::HoldsItsGroup(const AnsiString& path) {
    if (!synced_ || state_.empty()) return true;
    platform::FileStamp stamp;
    try {
        const std::vector<AnsiString> lines =
            platform::StampOf(path).exists ? readLines(path, stamp, false) : std::vector<AnsiString>{};
        return holdsItsGroup(path, lines, false);
    } catch (const EFileError&) {
        return true; // the save itself says why it cannot read it
    }
}

void DataFolder::loadPending() {
    if (pendingLoaded_ || state_.empty()) return;
    pendingLoaded_ = true;
    const auto kept = keptLines(state_ + "pending");
    if (!kept) return;
    // "=name", then "+line" and "-line" of that group.
    Pending* p = nullptr;
    for (const AnsiString& l : *kept) {
        if (l.empty()) continue;
        if (l[0] == '=') p = &pending_[l.substr(1)];
        if (!p) continue;
        if (l[0] == '+') p->added.push_back(l.substr(1));
        if (l[0] == '-') p->deleted.push_back(l.substr(1));
        if (l[0] == '@') {
            unsigned long long d = 0, i = 0, s = 0;
            long long m = 0, c = 0;
            if (std::sscanf(l.c_str() + 1, "%llu %llu %llu %lld %lld", &d, &i, &s, &m, &c) == 5)
                p->written = platform::FileStamp{true, d, i, s, m, c};
        }
    }
}

void DataFolder::savePending() {
    if (state_.empty()) return;
    std::vector<AnsiString> out;
    for (const auto& [name, p] : pending_) {
        if (p.added.empty() && p.deleted.empty()) continue;
        out.push_back("=" + name);
        const platform::FileStamp& w = p.written;
        out.push_back("@" + std::to_string(w.device) + " " + std::to_string(w.inode) + " " + std::to_string(w.size) +
                      " " + std::to_string(w.modifiedNs) + " " + std::to_string(w.changedNs));
        for (const AnsiString& l : p.added) out.push_back("+" + l);
        for (const AnsiString& l : p.deleted) out.push_back("-" + l);
    }
    try {
        platform::ReplaceWholeFile(state_ + "pending", platform::JoinLines(out));
    } catch (const EFileError&) {
    }
}

void DataFolder::notePending(const AnsiString& path, const std::vector<AnsiString>& before,
                             const std::vector<AnsiString>& after) {
    const AnsiString name = groupNameOf(path);
    if (name.empty() || state_.empty()) return;
    loadPending();
    std::map<AnsiString, long long> change;
    for (const AnsiString& l : after) ++change[l];
    for (const AnsiString& l : before) --change[l];
    Pending& p = pending_[name];
    const auto takeOut = [](std::vector<AnsiString>& v, const AnsiString& l) {
        const auto it = std::find(v.begin(), v.end(), l);
        if (it == v.end()) return false;
        v.erase(it);
        return true;
    };
    p.written = platform::StampOf(path);
    bool any = false;
    for (const auto& [line, n] : change) {
        for (long long k = 0; k < n; ++k)
            if (!takeOut(p.deleted, line)) p.added.push_back(line);
        for (long long k = 0; k < -n; ++k)
            if (!takeOut(p.added, line)) p.deleted.push_back(line);
        any = any || n != 0;
    }
    if (any) savePending();
}

bool DataFolder::reconcile(const AnsiString& path, std::vector<AnsiString>& lines) {
    const AnsiString name = groupNameOf(path);
    if (name.empty() || state_.empty()) return false;
    loadPending();
    const auto it = pending_.find(name);
    if (it == pending_.end() || (it->second.added.empty() && it->second.deleted.empty())) return false;
    // This machine's own version still: nothing seen from outside yet.
    if (platform::StampOf(path) == it->second.written) return false;
    std::map<AnsiString, long long> have;
    for (const AnsiString& l : lines) ++have[l];
    std::map<AnsiString, long long> wantAdded;
    for (const AnsiString& l : it->second.added) ++wantAdded[l];
    std::vector<AnsiString> fixed = lines;
    bool changed = false;
    for (const auto& [line, n] : wantAdded)
        for (long long k = have[line]; k < n; ++k) {
            fixed.push_back(line);
            changed = true;
        }
    for (const AnsiString& l : it->second.deleted) {
        const auto at = std::find(fixed.begin(), fixed.end(), l);
        if (at == fixed.end()) continue;
        fixed.erase(at);
        changed = true;
    }
    if (!changed) {
        // Seen in a version from outside: done with.
        pending_.erase(it);
        savePending();
        return false;
    }
    platform::ReplaceWholeFile(resolve(path), platform::JoinLines(fixed));
    lines = std::move(fixed);
    remember(path, platform::StampOf(path), &lines, true);
    it->second.written = platform::StampOf(path);
    savePending();
    return true;
}

bool DataFolder::inSyncedFolder(const AnsiString& dir) {
    const AnsiString real = platform::RealPath(dir);
    if (real.empty()) return false;
    QDir d(platform::PathToQt(real));
    for (;;) {
        // Syncthing's folder mark, Dropbox's, and the sync journal Nextcloud's
        // client keeps in the folder's root.
        if (d.exists(".stfolder") || d.exists(".dropbox") ||
            !d.entryList({".sync_*.db", "._sync_*.db"}, QDir::Files | QDir::Hidden).isEmpty())
            return true;
        if (!d.cdUp()) return false;
    }
}

void DataFolder::SetStateFolder(const AnsiString& folder) {
    state_ = folder;
    synced_ = !folder.empty() && inSyncedFolder(dir_);
    machine_.clear();
    pending_.clear();
    pendingLoaded_ = false;
    unsettled_.clear();
    looked_.clear();
    unsettledLoaded_ = false;
    baseStamp_.clear();
    if (!state_.empty()) QDir().mkpath(platform::PathToQt(state_));
}

AnsiString DataFolder::StateFolderFor(const AnsiString& dir) {
#ifdef _WIN32
    // A program's own state of the user lies in the local application data.
    QByteArray root = QByteArray::fromStdString(
        platform::PathFromQt(QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"))));
#else
    QByteArray root = qgetenv("XDG_STATE_HOME");
    if (root.isEmpty() || !QDir::isAbsolutePath(QFile::decodeName(root))) root = qgetenv("HOME") + "/.local/state";
#endif
    const AnsiString real = platform::RealPath(dir);
    const QByteArray path = QByteArray::fromStdString(real.empty() ? dir : real);
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(16);
    return (root + "/brevalo/" + digest + "/").toStdString();
}

std::optional<std::vector<AnsiString>> DataFolder::base(const AnsiString& name) const {
    return keptLines(state_.empty() ? AnsiString() : state_ + name);
}

std::optional<std::vector<AnsiString>> DataFolder::names(int age) const {
    return keptLines(state_.empty()
                         ? AnsiString()
                         : state_ + "ALIAS.names" + (age == 0 ? AnsiString() : "." + platform::IntToStr(age)));
}

std::optional<std::vector<AnsiString>> DataFolder::keptLines(const AnsiString& file) const {
    if (file.empty()) return std::nullopt;
    try {
        if (!platform::FileExists(file)) return std::nullopt;
        return platform::SplitLines(platform::ReadRegularFile(file, limit_).bytes);
    } catch (const EFileError&) {
        return std::nullopt;
    }
}

namespace {

// The file holds exactly `bytes`: compared a megabyte at a time, so a large
// group's base kept from an earlier start is read, not written again.
bool holds(const AnsiString& file, const std::string& bytes) {
    QFile f(platform::PathToQt(file));
    if (!f.open(QIODevice::ReadOnly) || static_cast<size_t>(f.size()) != bytes.size()) return false;
    std::vector<char> buf(std::min<size_t>(bytes.size(), 1 << 20));
    for (size_t at = 0; at < bytes.size();) {
        const qint64 n = f.read(buf.data(), static_cast<qint64>(std::min(buf.size(), bytes.size() - at)));
        if (n <= 0 || std::memcmp(buf.data(), bytes.data() + at, static_cast<size_t>(n)) != 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void DataFolder::keepBase(const AnsiString& name, const std::string& bytes) {
    try {
        if (!holds(state_ + name, bytes)) platform::ReplaceWholeFile(state_ + name, bytes);
    } catch (const EFileError&) {
        // A base that cannot be kept only makes a later merge a union.
    }
}

void DataFolder::keepNames(const std::vector<AnsiString>& lines) {
    // The newest and four older ones: a group file left behind by another
    // computer's renumbering is found by the names it had.
    const auto now = names(0);
    if (now && *now == lines) return;
    const AnsiString file = state_ + "ALIAS.names";
    if (now) {
        for (int age = 4; age > 1; --age)
            moveBase("ALIAS.names." + platform::IntToStr(age - 1), "ALIAS.names." + platform::IntToStr(age));
        moveBase("ALIAS.names", "ALIAS.names.1");
    }
    try {
        platform::ReplaceWholeFile(file, platform::JoinLines(lines));
    } catch (const EFileError&) {
    }
}

void DataFolder::moveBase(const AnsiString& from, const AnsiString& to) {
    if (state_.empty()) return;
    if (to.empty()) {
        platform::DeleteFile(state_ + from);
        return;
    }
    try {
        platform::MoveFile(state_ + from, state_ + to);
    } catch (const EFileError&) {
        // No base to move: the other name has none either then.
    }
}

void DataFolder::tell(const AnsiString& key, const AnsiString& message) {
    if (told_.insert(key).second && Notify) Notify(message);
}

bool DataFolder::ofGoneGroup(const std::vector<AnsiString>& lines, const std::vector<AnsiString>& groupNames) const {
    // More of its lines were a deleted group's than any group's now.
    const std::set<AnsiString> have(lines.begin(), lines.end());
    const auto shared = [&](const std::vector<AnsiString>& known) {
        long long n = 0;
        for (const AnsiString& l : known) n += have.count(l) ? 1 : 0;
        return n;
    };
    long long gone = 0;
    for (const auto& g : goneGroups()) gone = std::max(gone, shared(g));
    if (gone == 0) return false;
    for (const AnsiString& name : groupNames)
        if (const auto known = knownByName(name); known && shared(*known) >= gone) return false;
    return true;
}

AnsiString DataFolder::groupOfLines(const std::vector<AnsiString>& lines, const std::vector<AnsiString>& groupNames,
                                    const AnsiString& fallback) const {
    // The group whose lines, as this machine last knew them by its name,
    // `lines` hold the most of; `fallback` unless another holds more.
    if (lines.empty()) return fallback;
    const auto sharedWith = [&](const std::vector<AnsiString>& known) {
        return static_cast<long long>(sharedLines(known, lines));
    };
    const auto shared = [&](const AnsiString& name) {
        const auto known = knownByName(name);
        return known ? sharedWith(*known) : 0LL;
    };
    AnsiString best = fallback;
    long long most = shared(fallback);
    for (const AnsiString& name : std::set<AnsiString>(groupNames.begin(), groupNames.end())) {
        if (name == fallback || std::count(groupNames.begin(), groupNames.end(), name) != 1) continue;
        const long long n = shared(name);
        if (n > most) {
            most = n;
            best = name;
        }
    }
    // A version of a group deleted here: "", it goes with its group.
    for (const auto& gone : goneGroups())
        if (sharedWith(gone) > most) return {};
    return best;
}

bool DataFolder::mergeGroupCopyByName(const AnsiString& original, const AnsiString& copy, SyncChanges& changes) {
    // The two versions of a synced folder's group file, each given to the
    // group it is a version of: while another computer renumbers, the
    // engine can find a conflict between two groups' files under one
    // number, and the group the names put there may be in neither.
    const std::vector<AnsiString> groupNames = currentNames();
    const int at = GroupNumber(original) - 1;
    if (at < 0 || at >= static_cast<int>(groupNames.size())) return false;
    const AnsiString name = groupNames[static_cast<size_t>(at)];
    if (std::count(groupNames.begin(), groupNames.end(), name) != 1) return false;
    const AnsiString path = dir_ + original;
    platform::FileStamp stamp;
    const std::vector<AnsiString> ours =
        platform::StampOf(path).exists ? readLines(path, stamp, false) : std::vector<AnsiString>{};
    const std::vector<AnsiString> theirs = readLines(dir_ + copy, stamp, false);
    const AnsiString oursIn = groupOfLines(ours, groupNames, name);
    const AnsiString theirsIn = groupOfLines(theirs, groupNames, name);
    if (oursIn == name && theirsIn == name) return false; // both the group's: merged as such
    std::optional<std::vector<AnsiString>> forName;
    for (const auto& [lines, group] : {std::pair{&ours, oursIn}, std::pair{&theirs, theirsIn}}) {
        if (group.empty()) continue; // of a group deleted here
        if (group == name) {
            forName = forName ? UnionLines(*forName, *lines) : *lines;
            continue;
        }
        // Its lines join its group's file.
        const auto other = std::find(groupNames.begin(), groupNames.end(), group);
        const AnsiString file = GroupFile(static_cast<int>(other - groupNames.begin()));
        const std::vector<AnsiString> now =
            platform::StampOf(file).exists ? readLines(file, stamp, false) : std::vector<AnsiString>{};
        const std::vector<AnsiString> merged = UnionLines(now, *lines);
        if (merged != now) {
            platform::ReplaceWholeFile(resolve(file), platform::JoinLines(merged));
            remember(file, platform::StampOf(file), &merged, false);
            changes.groupFiles.insert(file);
        }
    }
    // Neither is the group's: its lines as this machine knew them.
    if (!forName) forName = knownByName(name).value_or(std::vector<AnsiString>{});
    if (*forName != ours) {
        platform::ReplaceWholeFile(resolve(path), platform::JoinLines(*forName));
        changes.groupFiles.insert(path);
    }
    remember(path, platform::StampOf(path), &*forName, false);
    platform::DeleteFile(dir_ + copy);
    return true;
}

bool DataFolder::mergeGroupCopy(const AnsiString& original, const AnsiString& copy) {
    // Ours, theirs and the last version this machine saw; without one,
    // every line of either. Theirs goes to the group it is a version of.
    platform::FileStamp stamp;
    const AnsiString file = groupHolding(readLines(dir_ + copy, stamp, false), dir_ + original);
    const std::vector<AnsiString> ours =
        platform::StampOf(file).exists ? readLines(file, stamp, false) : std::vector<AnsiString>{};
    const std::vector<AnsiString> theirs = readLines(dir_ + copy, stamp, false);
    const auto kept = file == dir_ + original ? base(original) : std::nullopt;
    const std::vector<AnsiString> merged = kept ? MergeLines(*kept, ours, theirs) : UnionLines(ours, theirs);
    if (merged != ours) platform::ReplaceWholeFile(resolve(file), platform::JoinLines(merged));
    platform::DeleteFile(dir_ + copy);
    remember(file, platform::StampOf(file), &merged, false);
    lastMerged_ = file;
    return merged != ours;
}

bool DataFolder::mergeAliasCopy(const AnsiString& copy) {
    platform::FileStamp stamp;
    const std::vector<AnsiString> ours =
        platform::StampOf(Alias()).exists ? readLines(Alias(), stamp, false) : std::vector<AnsiString>{};
    const std::vector<AnsiString> theirs = readLines(dir_ + copy, stamp, false);
    const auto merged = MergeNames(base("ALIAS"), ours, theirs);
    if (!merged) {
        tell(copy, platform::Cp1250("Zoznam skupín zmenili naraz dva počítače a zmeny sa nedajú spojiť bez rizika. "
                                    "Platí súbor ALIAS; druhá verzia zostáva v súbore ") +
                       copy + platform::Cp1250(". Porovnaj ich a skupiny uprav ručne."));
        return false;
    }
    if (*merged != ours) platform::ReplaceWholeFile(resolve(Alias()), platform::JoinLines(*merged));
    platform::DeleteFile(dir_ + copy);
    remember(Alias(), platform::StampOf(Alias()), &*merged, false);
    return *merged != ours;
}

bool DataFolder::mergeOrphan(int number, const std::vector<AnsiString>& groupNames, SyncChanges& changes) {
    const AnsiString orphan = "velpar" + platform::IntToStr(number) + ".txt";
    // The names this machine knew when that number was a group's.
    int target = -1;
    for (int age = 0; age <= 4 && target < 0; ++age) {
        const auto before = names(age);
        if (!before || static_cast<int>(before->size()) < number) continue;
        target = FindGroupAgain(*before, number - 1, groupNames);
    }
    // Another computer's save into a deleted group: it goes with it.
    if (synced_) {
        platform::FileStamp seen;
        const std::vector<AnsiString> lines = readLines(dir_ + orphan, seen, false);
        if (!lines.empty() && ofGoneGroup(lines, groupNames)) {
            platform::DeleteFile(dir_ + orphan);
            moveBase(orphan, {});
            return true;
        }
    }
    // A file no name this machine knew stood for, in a synced folder: the
    // lines of a group this machine knows go to it.
    if (target < 0 && synced_) {
        platform::FileStamp seen;
        const std::vector<AnsiString> lines = readLines(dir_ + orphan, seen, false);
        const AnsiString owner = groupOfLines(lines, groupNames, AnsiString());
        const auto at = std::find(groupNames.begin(), groupNames.end(), owner);
        if (!owner.empty() && at != groupNames.end()) target = static_cast<int>(at - groupNames.begin());
    }
    // Else a leftover that the next new group of that number takes over,
    // as it always did.
    if (target < 0) return false;
    platform::FileStamp stamp;
    const std::vector<AnsiString> theirs = readLines(dir_ + orphan, stamp, false);
    // The group it shares its lines with, where that is another than the
    // names say.
    AnsiString targetFile = groupHolding(theirs, GroupFile(target), dir_ + orphan);
    if (synced_) {
        const AnsiString owner = groupOfLines(theirs, groupNames, groupNames[static_cast<size_t>(target)]);
        const auto at = std::find(groupNames.begin(), groupNames.end(), owner);
        if (at != groupNames.end()) targetFile = GroupFile(static_cast<int>(at - groupNames.begin()));
        if (!HoldsItsGroup(targetFile)) return false; // not in place yet: later
    }
    const std::vector<AnsiString> ours =
        platform::StampOf(targetFile).exists ? readLines(targetFile, stamp, false) : std::vector<AnsiString>{};
    // The group's file must already stand where the names say: while the
    // engine is still bringing another computer's renumbering, the target
    // still holds what this machine last saw there under another name.
    const auto targetBase = base(NameOf(targetFile));
    const auto orphanBase = base(orphan);
    if (!synced_ && targetBase && *targetBase == ours && !(orphanBase && *orphanBase == ours)) return false;
    const std::vector<AnsiString> merged =
        orphanBase ? MergeLines(*orphanBase, ours, theirs) : UnionLines(ours, theirs);
    if (merged != ours) platform::ReplaceWholeFile(resolve(targetFile), platform::JoinLines(merged));
    platform::DeleteFile(dir_ + orphan);
    moveBase(orphan, {});
    remember(targetFile, platform::StampOf(targetFile), &merged, false);
    changes.groupFiles.insert(targetFile);
    return true;
}

void DataFolder::Moved(const AnsiString& from, const AnsiString& to) {
    const auto it = known_.find(from);
    Known moved = it == known_.end() ? Known{} : it->second;
    moved.stamp = platform::FileStamp{};
    moved.stamp.exists = true;
    moved.stamp.size = ~0ULL; // matches no file: the next save merges
    known_[to] = moved;
    if (from != to) known_.erase(from);
}

AnsiString DataFolder::MachineId() {
    if (!machine_.empty() || state_.empty()) return machine_;
    const AnsiString file = state_ + "machine";
    if (const auto kept = keptLines(file); kept && !kept->empty() && !kept->front().empty()) {
        machine_ = kept->front();
        return machine_;
    }
    machine_ = QUuid::createUuid().toString(QUuid::Id128).left(16).toStdString();
    try {
        platform::ReplaceWholeFile(file, machine_ + "\r\n");
    } catch (const EFileError&) {
    }
    return machine_;
}

DataFolder::SyncChanges DataFolder::MergeSyncedCopies() {
    SyncChanges changes;
    std::vector<AnsiString> names = platform::FileNamesIn(dir_);
    std::sort(names.begin(), names.end());
    // ALIAS first: the group files are found by its names.
    for (const AnsiString& name : names) {
        const auto original = ConflictCopyOf(name);
        if (!original || *original != "ALIAS") continue;
        try {
            if (mergeAliasCopy(name)) changes.groupNames = true;
        } catch (const EFileError& e) {
            tell(name, e.Message());
        }
    }
    for (const AnsiString& name : names) {
        const auto original = ConflictCopyOf(name);
        if (!original || *original == "ALIAS") continue;
        try {
            if (GroupNumber(*original) > 0) {
                if (synced_ && mergeGroupCopyByName(*original, name, changes)) continue;
                if (mergeGroupCopy(*original, name)) changes.groupFiles.insert(lastMerged_);
            } else if (*original == "NASTAV.ANO" || *original == "NASTAV1.ANO" || *original == groups::JournalName ||
                       *original == "brevalo.lock") {
                // This machine's own settings and journal hold.
                platform::DeleteFile(dir_ + name);
            }
        } catch (const EFileError& e) {
            tell(name, e.Message());
        }
    }
    // This machine's own changes that a version from outside lacks.
    loadPending();
    const std::vector<AnsiString> groupNames = currentNames();
    learnGroups(groupNames);
    if (!platform::FileExists(dir_ + groups::JournalName)) repairMisplaced(groupNames, changes);
    if (!pending_.empty()) {
        for (size_t i = 0; i < groupNames.size(); ++i) {
            if (!pending_.count(groupNames[i])) continue;
            const AnsiString file = GroupFile(static_cast<int>(i));
            const platform::FileStamp now = platform::StampOf(file);
            const auto written = lastWrite_.find(file);
            if (written != lastWrite_.end() && written->second == now) continue;
            try {
                platform::FileStamp stamp;
                std::vector<AnsiString> lines = now.exists ? readLines(file, stamp, false) : std::vector<AnsiString>{};
                // Not into another group's lines brought under this number.
                if (!holdsItsGroup(file, lines, false)) continue;
                if (reconcile(file, lines))
                    changes.groupFiles.insert(file);
                else if (written != lastWrite_.end())
                    lastWrite_.erase(written);
            } catch (const EFileError& e) {
                tell(file, e.Message());
            }
        }
    }
    // Group files beyond the names: left by another computer's save that
    // crossed this machine's renumbering (or the other way round).
    if (platform::FileExists(dir_ + groups::JournalName)) return changes;
    if (groupNames.empty()) return changes;
    for (const AnsiString& name : names) {
        const int n = GroupNumber(name);
        if (n <= static_cast<int>(groupNames.size()) || !platform::FileExists(dir_ + name)) continue;
        try {
            mergeOrphan(n, groupNames, changes);
        } catch (const EFileError& e) {
            tell(name, e.Message());
        }
    }
    return changes;
}

} // namespace storage
