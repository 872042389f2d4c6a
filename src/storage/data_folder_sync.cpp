// The data folder's half for several computers on one DATA through a
// file-sync engine: the bases kept outside DATA, conflict copies and group
// files left behind merged, and this machine's own changes kept until seen.
// How a group is told by its lines is in data_folder_groups.cpp.
#include "groups/deletion_journal.h"
#include "platform/text_lines.h"
#include "storage/data_folder.h"
#include "storage/data_folder_names.h"
#include "storage/line_merge.h"
#include "storage/sync_names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace storage {

std::function<void(const std::string&)> SyncTrace;

std::string TraceKeys(const std::vector<AnsiString>& lines) {
    // Each line's first word: a record's key.
    std::string out;
    for (const AnsiString& l : lines) {
        const size_t from = l.find_first_not_of(' ');
        if (from == AnsiString::npos) continue;
        out += l.substr(from, l.find(' ', from) - from) + ",";
    }
    return out;
}

using names::GroupNumber;
using names::NameOf;
using names::ParseStamp;
using names::StampText;

bool DataFolder::aliasAsKnown() const {
    const auto known = known_.find(Alias());
    return known != known_.end() && platform::StampOf(Alias()) == known->second.stamp;
}

std::vector<AnsiString> DataFolder::currentNames() const {
    // The names as ALIAS holds them now: another computer may have
    // renumbered the files since this machine last read them. Read only
    // when it is no longer what is known of it.
    if (aliasAsKnown()) return names_;
    try {
        if (platform::StampOf(Alias()).exists)
            return platform::SplitLines(platform::ReadRegularFile(resolve(Alias()), 1 << 24).bytes);
    } catch (const EFileError&) {
    }
    return {};
}

AnsiString DataFolder::groupNameOf(const AnsiString& path) const { return groupNameOf(path, currentNames()); }

AnsiString DataFolder::groupSavedFor(const AnsiString& path) const {
    // The names as last read: ALIAS on disk may have changed meanwhile.
    return groupNameOf(path, names_.empty() ? currentNames() : names_);
}

AnsiString DataFolder::groupNameOf(const AnsiString& path, const std::vector<AnsiString>& names) const {
    if (!synced_) return {};
    for (size_t i = 0; i < names.size(); ++i)
        if (GroupFile(static_cast<int>(i)) == path) return names[i];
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
        if (l[0] == '@') ParseStamp(l.c_str() + 1, p->written);
        if (l[0] == '!') p->seen = std::strtoll(l.c_str() + 1, nullptr, 10);
    }
}

void DataFolder::savePending() {
    if (state_.empty()) return;
    std::vector<AnsiString> out;
    for (const auto& [name, p] : pending_) {
        if (p.added.empty() && p.deleted.empty()) continue;
        out.push_back("=" + name);
        out.push_back("@" + StampText(p.written));
        if (p.seen != 0) out.push_back("!" + std::to_string(p.seen));
        for (const AnsiString& l : p.added) out.push_back("+" + l);
        for (const AnsiString& l : p.deleted) out.push_back("-" + l);
    }
    keepState("pending", out);
}

void DataFolder::keepState(const AnsiString& name, const std::vector<AnsiString>& lines) {
    try {
        if (!state_.empty()) platform::ReplaceWholeFile(state_ + name, platform::JoinLines(lines));
    } catch (const EFileError&) {
        // Kept in memory for this run; the state folder is only a help.
    }
}

void DataFolder::notePending(const AnsiString& name, const AnsiString& path, const std::vector<AnsiString>& before,
                             const std::vector<AnsiString>& after) {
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
    // A line added and then deleted here (or the other way round) is noted
    // by its last change: the other computer may have seen the first.
    for (const auto& [line, n] : change) {
        for (long long k = 0; k < n; ++k) {
            takeOut(p.deleted, line);
            p.added.push_back(line);
        }
        for (long long k = 0; k < -n; ++k) {
            takeOut(p.added, line);
            p.deleted.push_back(line);
        }
        any = any || n != 0;
    }
    if (!any) return;
    p.seen = 0; // the new change is still to be seen
    savePending();
    // A line saved here again is no longer one that went with a group.
    loadWent();
    const size_t went = went_.size();
    for (const auto& [line, n] : change)
        if (n > 0) went_.erase(line);
    if (went_.size() != went) saveWent();
}

void DataFolder::NoteDeleted(const AnsiString& path, const std::vector<AnsiString>& lines) {
    if (!synced_ || state_.empty() || lines.empty() || !isGroupFile(path)) return;
    notePending(groupSavedFor(path), path, lines, {});
}

bool DataFolder::reconcile(const AnsiString& path, std::vector<AnsiString>& lines) {
    const AnsiString name = groupNameOf(path);
    if (name.empty() || state_.empty()) return false;
    loadPending();
    const auto it = pending_.find(name);
    if (it == pending_.end() || (it->second.added.empty() && it->second.deleted.empty())) return false;
    // This machine's own version still: nothing seen from outside yet.
    if (platform::StampOf(path) == it->second.written) return false;
    std::vector<AnsiString> fixed = lines;
    if (!ApplyChanges(fixed, it->second.added, it->second.deleted)) {
        // Seen in a version from outside: done with once it has stood a
        // while. The engine may yet put a version over it that lacks it
        // (another computer's, written from what it knew of the group).
        Pending& p = it->second;
        if (p.seen == 0) {
            p.seen = now();
            savePending();
        } else if (now() - p.seen >= SettleSeconds) {
            pending_.erase(it);
            savePending();
        }
        return false;
    }
    it->second.seen = 0;
    if (SyncTrace) SyncTrace("own changes again " + NameOf(path) + " for " + name + " onto=" + TraceKeys(lines));
    writeGroup(path, fixed, name);
    supersede({&lines});
    lines = std::move(fixed);
    remember(path, platform::StampOf(path), &lines, true);
    it->second.written = platform::StampOf(path);
    savePending();
    return true;
}

bool DataFolder::inSyncedFolder(const AnsiString& dir) {
    AnsiString folder = platform::RealPath(dir);
    if (folder.empty()) return false;
    // Nextcloud's client keeps its sync journal in the folder's root under a
    // name of its own.
    const auto journal = [](std::string_view name) {
        return (name.starts_with(".sync_") || name.starts_with("._sync_")) && name.ends_with(".db");
    };
    for (;;) {
        const AnsiString inside = folder.ends_with('/') ? folder : folder + "/";
        // Syncthing's folder mark, Dropbox's, or that journal.
        if (platform::FileExists(inside + ".stfolder") || platform::FileExists(inside + ".dropbox") ||
            platform::AnyNameIn(inside, journal))
            return true;
        const size_t slash = folder.find_last_of('/', folder.ends_with('/') ? folder.size() - 2 : AnsiString::npos);
        if (slash == AnsiString::npos || folder.size() <= 1) return false;
        folder.resize(slash == 0 ? 1 : slash);
        // A drive's root keeps its separator: "C:/".
        if (folder.size() == 2 && folder[1] == ':') folder += '/';
    }
}

void DataFolder::SetStateFolder(const AnsiString& folder) {
    state_ = folder;
    synced_ = !folder.empty() && inSyncedFolder(dir_);
    machine_.clear();
    pending_.clear();
    pendingLoaded_ = false;
    went_.clear();
    wentLoaded_ = false;
    wentLooked_.clear();
    written_.clear();
    writtenLoaded_ = false;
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

bool DataFolder::replaceMerged(const AnsiString& file, const std::vector<AnsiString>& merged,
                               const std::vector<AnsiString>& ours, const AnsiString& forGroup) {
    // The same lines in another order are left as they stand: both computers
    // writing them at once would only make the engine another conflict.
    const bool write = !SameLines(merged, ours);
    if (write) {
        writeGroup(file, merged, forGroup);
        supersede({&ours});
    }
    remember(file, platform::StampOf(file), write ? &merged : &ours, false);
    return write;
}

bool DataFolder::mergeGroupCopy(const AnsiString& original, const AnsiString& copy, bool mine) {
    // Ours, theirs and the last version this machine saw; without one,
    // every line of either. Theirs goes to the group it is a version of.
    platform::FileStamp stamp;
    const AnsiString file = groupHolding(readLines(dir_ + copy, stamp, false), dir_ + original);
    const std::vector<AnsiString> ours =
        platform::StampOf(file).exists ? readLines(file, stamp, false) : std::vector<AnsiString>{};
    const std::vector<AnsiString> theirs = readLines(dir_ + copy, stamp, false);
    const auto kept = file == dir_ + original ? base(original) : std::nullopt;
    std::vector<AnsiString> merged = kept ? MergeLines(*kept, ours, theirs) : UnionLines(ours, theirs);
    if (kept && mine) {
        // The copy is this machine's last version, perhaps older than the
        // base (versions read from outside since it was written): what it
        // lacks of the base is no deletion of its own. The other's version
        // with what this machine added to the base and what it changed and
        // the other has not seen yet (the base can hold those already: a
        // save here that merged the other's version counts as one from
        // outside).
        std::map<AnsiString, long long> inBase, inOurs, added;
        for (const AnsiString& l : *kept) ++inBase[l];
        for (const AnsiString& l : ours) ++inOurs[l];
        merged = ours;
        for (const AnsiString& l : theirs)
            if (++added[l] > std::max(inBase[l], inOurs[l])) merged.push_back(l);
        loadPending();
        if (const auto p = pending_.find(groupSavedFor(dir_ + original)); p != pending_.end())
            ApplyChanges(merged, p->second.added, p->second.deleted);
    }
    if (SyncTrace)
        SyncTrace("copy " + copy + " -> " + NameOf(file) + (mine ? " mine" : "") + " ours=" + TraceKeys(ours) +
                  " theirs=" + TraceKeys(theirs) + " base=" + (kept ? TraceKeys(*kept) : "-") +
                  " merged=" + TraceKeys(merged));
    const bool write = replaceMerged(file, merged, ours);
    supersede({&theirs});
    platform::DeleteFile(dir_ + copy);
    lastMerged_ = file;
    return write;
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
    bool ofGoneName = false; // the number last stood for a group deleted since
    for (int age = 0; age <= 4 && target < 0 && !ofGoneName; ++age) {
        const auto before = names(age);
        if (!before || static_cast<int>(before->size()) < number) continue;
        target = FindGroupAgain(*before, number - 1, groupNames);
        // An older numbering had another group there.
        ofGoneName = target < 0 && synced_ && isGoneName((*before)[static_cast<size_t>(number - 1)]);
    }
    // A leftover that the next new group of that number takes over, as it
    // always did; in a synced folder its lines may still tell its group.
    if (target < 0 && !synced_) return false;
    platform::FileStamp stamp;
    const std::vector<AnsiString> theirs = readLines(dir_ + orphan, stamp, false);
    AnsiString targetFile;
    if (synced_) {
        // Another computer's save into a deleted group: it goes with it.
        // So is one under a deleted group's number sharing nothing (not a
        // line, not a key) with a group that stands: there was nothing else
        // to tell an empty group's by.
        if ((!theirs.empty() && ofGoneGroup(theirs, groupNames)) ||
            (ofGoneName && groupOfLines(theirs, groupNames, AnsiString()).empty())) {
            platform::DeleteFile(dir_ + orphan);
            moveBase(orphan, {});
            return true;
        }
        // The group whose lines it holds, also where no name this machine
        // knew stood for its number.
        const AnsiString owner =
            groupOfLines(theirs, groupNames, target < 0 ? AnsiString() : groupNames[static_cast<size_t>(target)]);
        const auto at = std::find(groupNames.begin(), groupNames.end(), owner);
        if (!owner.empty() && at != groupNames.end()) {
            target = static_cast<int>(at - groupNames.begin());
            targetFile = GroupFile(target);
        }
    }
    if (target < 0) return false;
    // The group it shares its lines with, where that is another than the
    // names say.
    if (targetFile.empty()) targetFile = groupHolding(theirs, GroupFile(target), dir_ + orphan);
    if (synced_ && !HoldsItsGroup(targetFile)) return false; // not in place yet: later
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
    if (SyncTrace) SyncTrace("left behind " + orphan + " -> " + NameOf(targetFile) + " lines=" + TraceKeys(theirs));
    const bool write = replaceMerged(targetFile, merged, ours);
    platform::DeleteFile(dir_ + orphan);
    moveBase(orphan, {});
    if (write) changes.groupFiles.insert(targetFile);
    return true;
}

DataFolder::Seen DataFolder::SeenOf(const AnsiString& path) const {
    const auto it = known_.find(path);
    if (it == known_.end()) return {};
    return {true, it->second.stamp, it->second.bytes};
}

void DataFolder::RestoreSeen(const AnsiString& path, const Seen& seen) {
    if (!seen.known) {
        known_.erase(path);
        return;
    }
    Known& k = known_[path];
    k.stamp = seen.stamp;
    k.bytes = seen.bytes;
    k.hasLines = seen.bytes != nullptr;
}

bool DataFolder::emptyForNow(const AnsiString& path) {
    const platform::FileStamp stamp = platform::StampOf(path);
    if (stamp.exists && stamp.size > 0) return false;
    // Missing or empty while its group had lines: so for a while, until it
    // counts as the other computer's emptying of the group.
    return !holdsItsGroup(path, {}, false);
}

bool DataFolder::wentPast(const AnsiString& original, const AnsiString& copy) {
    // A version this machine made later ones from, brought back by the
    // engine (a conflict it lost long ago, or its copy merged elsewhere):
    // what it lacks was added since, so it deletes nothing. Its lines that
    // no group's file holds now come back to its group (a record deleted
    // since then comes back too, rather than one being lost).
    if (!synced_ || state_.empty()) return false;
    platform::FileStamp stamp;
    const std::vector<AnsiString> lines = readLines(dir_ + copy, stamp, false);
    if (!isSuperseded(lines)) return false;
    loadUnsettled();
    const std::vector<AnsiString> groupNames = currentNames();
    std::set<AnsiString> held;
    for (size_t i = 0; i < groupNames.size(); ++i) {
        const AnsiString file = GroupFile(static_cast<int>(i));
        if (platform::StampOf(file).exists)
            for (AnsiString& l : readLines(file, stamp, false)) held.insert(std::move(l));
    }
    std::vector<AnsiString> missing;
    for (const AnsiString& l : lines)
        if (!held.count(l)) missing.push_back(l);
    if (!missing.empty()) {
        // They may be on their way in another group's file, the engine
        // still bringing a renumbering: given back only once they stay
        // missing a while.
        const auto [since, fresh] = unsettled_.emplace(copy, now());
        if (fresh) saveUnsettled();
        if (now() - since->second < SettleSeconds) return true;
        const int at = GroupNumber(original) - 1;
        const AnsiString owner = groupOfLines(
            lines, groupNames,
            at >= 0 && at < static_cast<int>(groupNames.size()) ? groupNames[static_cast<size_t>(at)] : AnsiString());
        const auto it = std::find(groupNames.begin(), groupNames.end(), owner);
        // Of a group deleted since: they went with it.
        if (!owner.empty() && it != groupNames.end()) {
            const AnsiString file = GroupFile(static_cast<int>(it - groupNames.begin()));
            if (!HoldsItsGroup(file)) return true; // its file not in place yet: later
            const std::vector<AnsiString> now =
                platform::StampOf(file).exists ? readLines(file, stamp, false) : std::vector<AnsiString>{};
            if (SyncTrace) SyncTrace("gone past " + copy + " -> " + NameOf(file) + " back=" + TraceKeys(missing));
            if (replaceMerged(file, UnionLines(now, missing), now, owner)) lastMerged_ = file;
        }
    } else if (SyncTrace) {
        SyncTrace("gone past " + copy);
    }
    if (unsettled_.erase(copy)) saveUnsettled();
    platform::DeleteFile(dir_ + copy);
    return true;
}

DataFolder::CopyTurn DataFolder::copyTurn(const AnsiString& original, const AnsiString& copy) {
    // Two computers merging one copy at once each write a merge of their
    // own, and the engine makes a conflict of those. The engine keeps the
    // version that lost under the copy's name on the computer that wrote
    // it (the file renamed: its inode and time as written), so that one
    // merges it at once; the other only once it has stood a while (the
    // first may not be running).
    const platform::FileStamp stamp = platform::StampOf(dir_ + copy);
    if (!stamp.exists) return CopyTurn::Wait;
    const auto same = [&](platform::FileStamp written) {
        written.changedNs = stamp.changedNs; // a rename changes it
        return written.exists && written == stamp;
    };
    loadPending();
    loadWritten();
    const auto own = lastWrite_.find(dir_ + original);
    const auto kept = written_.find(original);
    const bool mine =
        (own != lastWrite_.end() && same(own->second)) ||
        (kept != written_.end() && std::any_of(kept->second.begin(), kept->second.end(), same)) ||
        std::any_of(pending_.begin(), pending_.end(), [&](const auto& p) { return same(p.second.written); });
    loadUnsettled();
    if (mine) {
        if (unsettled_.erase(copy)) saveUnsettled();
        return CopyTurn::Mine;
    }
    const auto [since, fresh] = unsettled_.emplace(copy, now());
    if (fresh) saveUnsettled();
    if (now() - since->second < RepairSeconds) return CopyTurn::Wait;
    unsettled_.erase(since);
    saveUnsettled();
    return CopyTurn::Theirs;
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

void DataFolder::takeNames(const std::vector<AnsiString>& now, bool own) {
    // Every version of the names this machine knew, its own among them.
    const auto before = names(0); // also from an earlier run
    keepNames(now);
    if (own) return;
    // Groups renamed or deleted on another computer: what was known of them
    // follows the new name, or tells a version of a deleted group. Then a
    // new group of the same name is another.
    if (before) changedElsewhere(*before, now);
    forgetNamesBut(now);
}

void DataFolder::noteNamesChangedElsewhere() {
    // Names another computer changed, taken before any group file is
    // merged (the form reads ALIAS only after): the files of groups deleted
    // there are then told from the groups that stand. ALIAS as last read
    // was taken then.
    if (state_.empty() || !synced_ || aliasAsKnown()) return;
    const std::vector<AnsiString> now = currentNames();
    const auto before = names(0);
    if (!before || now.empty() || now == *before) return;
    takeNames(now, false);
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
    noteNamesChangedElsewhere();
    for (const AnsiString& name : names) {
        const auto original = ConflictCopyOf(name);
        if (!original || *original == "ALIAS") continue;
        try {
            if (GroupNumber(*original) > 0) {
                lastMerged_.clear();
                if (wentPast(*original, name)) {
                    if (!lastMerged_.empty()) changes.groupFiles.insert(lastMerged_);
                    continue;
                }
                // The engine empties a file for a moment between its two
                // renames of a conflict: nothing is merged into that.
                if (synced_ && !state_.empty() && emptyForNow(dir_ + *original)) continue;
                const CopyTurn turn = synced_ && !state_.empty() ? copyTurn(*original, name) : CopyTurn::Theirs;
                if (turn == CopyTurn::Wait) continue;
                if (synced_ && mergeGroupCopyByName(*original, name, changes)) continue;
                if (mergeGroupCopy(*original, name, turn == CopyTurn::Mine)) changes.groupFiles.insert(lastMerged_);
            } else if (*original == "NASTAV.ANO" || *original == "NASTAV1.ANO" || *original == groups::JournalName ||
                       *original == "brevalo.lock" || names::IsSavesFile(*original)) {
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
    if (!platform::FileExists(dir_ + groups::JournalName)) {
        repairMisplaced(groupNames, changes);
        dropWentLines(groupNames, changes);
    }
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
