// The data folder's half for several computers, continued: a group told by
// its lines as well as by its number. While another computer renumbers, a
// file-sync engine brings the files and ALIAS one at a time, so for a moment
// a number can hold another group's lines. This machine keeps each group's
// lines by its name in the state folder; by them a save waits while its
// group's number holds another's, each version of a conflict or a file left
// behind goes to the group it holds, and a file put under the wrong number
// is put right.
#include "groups/deletion_journal.h"
#include "platform/text_lines.h"
#include "records/record_line.h"
#include "storage/data_folder.h"
#include "storage/data_folder_names.h"
#include "storage/line_merge.h"
#include "storage/sync_names.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace storage {

using names::GroupNumber;
using names::ParseSeconds;
using names::SecondsLines;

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
    // What is known of a group by a name no longer there goes; a group by a
    // name there again is not gone.
    for (const AnsiString& file : platform::FileNamesIn(state_)) {
        const bool known = file.compare(0, 6, "group.") == 0, gone = file.compare(0, 5, "gone.") == 0;
        if (!known && !gone) continue;
        try {
            const std::vector<AnsiString> first =
                platform::SplitLines(platform::ReadRegularFile(state_ + file, 4096).bytes);
            if (!first.empty() && keep.count(first.front()) == (known ? 1u : 0u)) continue;
        } catch (const EFileError&) {
            if (gone) continue;
        }
        platform::DeleteFile(state_ + file);
    }
    loadUnsettled();
    bool dropped = false;
    // Besides the groups', the waits of conflict copies still there.
    for (auto it = unsettled_.begin(); it != unsettled_.end();)
        if (keep.count(it->first) || (ConflictCopyOf(it->first) && platform::FileExists(dir_ + it->first))) {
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
            const AnsiString owner = groupOfLines(lines, groupNames, name);
            if (SyncTrace)
                SyncTrace("misplaced " + names::NameOf(file) + " of " + name + " lines=" + TraceKeys(lines) +
                          " owner " + owner);
            // A few of another group's lines: not moved for them.
            if (!owner.empty() && owner != name && !mostlyOf(owner, lines)) continue;
            const std::vector<AnsiString> known = knownByName(name).value_or(std::vector<AnsiString>{});
            // A version that shares some of what was known of the group and
            // no more of another's is another computer's version of it,
            // taken once it has stood long enough.
            if (owner == name && sharedLines(expectedOf(name, known), lines) > 0) continue;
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
                // What was known may be a deleted group's: the last group
                // renamed elsewhere, or deleted there and a new one made.
                // This version kept none of it: the new group's own.
                const auto gone = goneGroups();
                const bool doubtful = !known.empty() && std::any_of(gone.begin(), gone.end(), [&](const auto& g) {
                    return Without(known, g).empty();
                });
                const std::vector<AnsiString> both = doubtful ? lines : UnionLines(known, lines);
                writeGroup(file, both, name);
                remember(file, platform::StampOf(file), &both, false);
                keepByName(name, both);
                changes.groupFiles.insert(file);
                unsettled_.erase(name);
                saveUnsettled();
                continue;
            }
            // A deleted group's lines where nothing was known of this
            // group: nothing to put back, so they stay rather than go.
            if (owner.empty() && known.empty()) continue;
            const std::vector<AnsiString> own = ownOf(name, lines);
            if (!owner.empty()) {
                const auto at = std::find(groupNames.begin(), groupNames.end(), owner);
                const AnsiString ownerFile = GroupFile(static_cast<int>(at - groupNames.begin()));
                const std::vector<AnsiString> theirs = platform::StampOf(ownerFile).exists
                                                           ? readLines(ownerFile, stamp, false)
                                                           : std::vector<AnsiString>{};
                if (!holdsItsGroup(ownerFile, theirs, false)) continue; // that one not in place either: later
                // What was known of this group stays with it, with its own
                // adds; the rest is the other's.
                const std::vector<AnsiString> joined = UnionLines(theirs, Without(lines, own));
                if (joined != theirs) {
                    writeGroup(ownerFile, joined, owner);
                    remember(ownerFile, platform::StampOf(ownerFile), &joined, false);
                    changes.groupFiles.insert(ownerFile);
                }
            }
            const std::vector<AnsiString> back = UnionLines(known, own);
            writeGroup(file, back, name);
            remember(file, platform::StampOf(file), &back, false);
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
            if (!platform::StampOf(file).exists) continue;
            const std::vector<AnsiString> lines = readLines(file, stamp, false);
            // Another group's lines under the new name's number (the names
            // came ahead of the files) are not learnt for it: later.
            if (!lines.empty() && groupOfLines(lines, groupNames, name) != name) continue;
            keepByName(name, lines);
        } catch (const EFileError&) {
        }
    }
}

void DataFolder::keepGone(const AnsiString& name, const std::vector<AnsiString>& held) {
    if (state_.empty() || !synced_) return;
    // Kept by name also where nothing was known of its lines: a save
    // elsewhere into an empty group that went is still told by its number.
    const std::vector<AnsiString> lines = UnionLines(knownByName(name).value_or(std::vector<AnsiString>{}), held);
    std::vector<AnsiString> out{name};
    out.insert(out.end(), lines.begin(), lines.end());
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

std::vector<std::vector<AnsiString>> DataFolder::goneKept() const {
    std::vector<std::vector<AnsiString>> out;
    if (state_.empty()) return out;
    for (const AnsiString& file : platform::FileNamesIn(state_))
        if (file.compare(0, 5, "gone.") == 0)
            if (auto kept = keptLines(state_ + file); kept && !kept->empty()) out.push_back(std::move(*kept));
    return out;
}

bool DataFolder::isGoneName(const AnsiString& name) const {
    const auto gone = goneKept();
    return std::any_of(gone.begin(), gone.end(), [&](const auto& g) { return g.front() == name; });
}

void DataFolder::loadWent() {
    if (wentLoaded_ || state_.empty()) return;
    wentLoaded_ = true;
    if (const auto kept = keptLines(state_ + "went")) went_ = ParseSeconds(*kept);
}

void DataFolder::saveWent() { keepState("went", SecondsLines(went_)); }

void DataFolder::dropWentLines(const std::vector<AnsiString>& groupNames, SyncChanges& changes) {
    loadWent();
    if (went_.empty()) return;
    const size_t before = went_.size();
    std::erase_if(went_, [&](const auto& w) { return now() - w.second >= WentSeconds; });
    if (went_.size() != before) saveWent();
    if (went_.empty()) {
        wentLooked_.clear();
        return;
    }
    for (size_t i = 0; i < groupNames.size(); ++i) {
        const AnsiString file = GroupFile(static_cast<int>(i));
        const platform::FileStamp stamp = platform::StampOf(file);
        if (!stamp.exists) continue;
        if (const auto looked = wentLooked_.find(file); looked != wentLooked_.end() && looked->second == stamp)
            continue;
        if (const auto own = lastWrite_.find(file); own != lastWrite_.end() && own->second == stamp) continue;
        try {
            platform::FileStamp read;
            std::vector<AnsiString> lines = readLines(file, read, false);
            const size_t had = lines.size();
            std::erase_if(lines, [&](const AnsiString& l) { return went_.count(l) > 0; });
            if (lines.size() != had) {
                // Not noted for the group of this number: the version may
                // be another group's, and taking lines out does not say.
                platform::ReplaceWholeFile(resolve(file), platform::JoinLines(lines));
                remember(file, platform::StampOf(file), &lines, true);
                changes.groupFiles.insert(file);
            }
            wentLooked_[file] = platform::StampOf(file);
        } catch (const EFileError& e) {
            tell(file, e.Message());
        }
    }
}

std::vector<std::vector<AnsiString>> DataFolder::goneGroups() const {
    // The name first; the groups kept by name alone hold no lines to tell.
    std::vector<std::vector<AnsiString>> out;
    for (auto& kept : goneKept())
        if (kept.size() >= 2) out.emplace_back(kept.begin() + 1, kept.end());
    return out;
}

void DataFolder::renamedGroups(const std::vector<AnsiString>& before, const std::vector<AnsiString>& after,
                               size_t doubtfulFrom) {
    if (before.size() != after.size()) return;
    loadPending();
    std::map<AnsiString, Pending> moved;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        if (const auto kept = knownByName(before[i])) keepByName(after[i], *kept);
        // This machine's changes not yet seen follow the name; not those of
        // a place that may as well hold a new group.
        if (const auto p = pending_.find(before[i]); p != pending_.end() && i < doubtfulFrom)
            moved[after[i]] = p->second;
    }
    if (moved.empty()) return;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i] && i < doubtfulFrom) pending_.erase(before[i]);
    for (auto& [name, p] : moved) pending_[name] = std::move(p);
    savePending();
}

void DataFolder::changedElsewhere(const std::vector<AnsiString>& before, const std::vector<AnsiString>& after) {
    // Names lost (an emptied ALIAS) tell nothing of the groups.
    if (state_.empty() || !synced_ || before.empty() || after.empty() || before == after) return;
    const auto in = [](const std::vector<AnsiString>& v, const AnsiString& name) {
        return std::find(v.begin(), v.end(), name) != v.end();
    };
    // A group is its number: as many groups as before, each changed place
    // holding names the other list lacks, are the same groups, some renamed.
    if (before.size() == after.size()) {
        bool renames = true;
        for (size_t i = 0; i < before.size() && renames; ++i)
            renames = before[i] == after[i] || (!in(after, before[i]) && !in(before, after[i]));
        if (renames) {
            // The last groups renamed look the same as those groups deleted
            // and as many new ones made: what was known of them is kept for
            // the new names and as deleted groups'.
            size_t tail = before.size();
            while (tail > 0 && before[tail - 1] != after[tail - 1]) --tail;
            for (size_t i = tail; i < before.size(); ++i) keepGone(before[i]);
            renamedGroups(before, after, tail);
            return;
        }
    }
    // The others in the same order under the same names, and perhaps new
    // groups after them (a deletion and a new group may come as one
    // version): the ones left out were deleted there. Anything else (a
    // rename besides) tells no deletion for sure, and nothing is taken for
    // one.
    std::vector<AnsiString> gone;
    size_t at = 0;
    for (const AnsiString& name : before)
        if (at < after.size() && after[at] == name)
            ++at;
        else
            gone.push_back(name);
    if (gone.empty()) return;
    for (size_t i = at; i < after.size(); ++i)
        if (in(before, after[i])) return;
    for (const AnsiString& name : gone)
        if (!in(after, name)) ownChangesWentWith(name);
}

void DataFolder::ownChangesWentWith(const AnsiString& name) {
    // A group another computer deleted before it saw this machine's saves
    // into it: they go with the group (they count as its lines), the user
    // is told which, and a new group of that name later gets none of them.
    loadPending();
    const auto p = pending_.find(name);
    const std::vector<AnsiString> added = p == pending_.end() ? std::vector<AnsiString>{} : p->second.added;
    keepGone(name, added);
    if (p == pending_.end()) return;
    pending_.erase(p);
    savePending();
    if (added.empty()) return;
    loadWent();
    for (const AnsiString& l : added) went_[l] = now();
    saveWent();
    AnsiString shown;
    for (size_t i = 0; i < added.size() && i < 3; ++i) {
        // A record's line without the padding of its key.
        AnsiString line;
        for (const char c : added[i])
            if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        shown += platform::Cp1250(i == 0 ? "„" : ", „") + line + platform::Cp1250("“");
    }
    if (added.size() > 3)
        shown += platform::Cp1250(" a ďalšie, spolu ") + platform::IntToStr(static_cast<int>(added.size()));
    tell("gone:" + name + ":" + added.front(),
         platform::Cp1250("Skupinu „") + name +
             platform::Cp1250("“ zmazali na inom počítači skôr, ako tam prišlo, čo sa do nej uložilo na tomto "
                              "počítači. Zmazalo sa s ňou aj: ") +
             shown + ".");
}

void DataFolder::loadUnsettled() {
    if (unsettledLoaded_ || state_.empty()) return;
    unsettledLoaded_ = true;
    if (const auto kept = keptLines(state_ + "unsettled")) unsettled_ = ParseSeconds(*kept);
}

void DataFolder::saveUnsettled() { keepState("unsettled", SecondsLines(unsettled_)); }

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

std::vector<AnsiString> DataFolder::expectedOf(const AnsiString& name, std::vector<AnsiString> expected) {
    // What a version from outside should hold of the group: what this
    // machine knew of it (`expected`), less what it added itself and the
    // other computer may not have seen yet.
    loadPending();
    if (const auto p = pending_.find(name); p != pending_.end())
        for (const AnsiString& l : p->second.added)
            if (const auto at = std::find(expected.begin(), expected.end(), l); at != expected.end())
                expected.erase(at);
    return expected;
}

std::vector<AnsiString> DataFolder::ownOf(const AnsiString& name, const std::vector<AnsiString>& lines) {
    // Of a version taken for another group's (a file-sync engine mixes two
    // groups' versions while the computers number them differently), the
    // lines that are this group's as this machine knew it, or its own adds
    // to it: they stay with it.
    std::vector<AnsiString> mine = knownByName(name).value_or(std::vector<AnsiString>{});
    loadPending();
    if (const auto p = pending_.find(name); p != pending_.end()) mine = UnionLines(mine, p->second.added);
    return Without(lines, Without(lines, mine));
}

namespace {
// The keys of the record lines among `v` (a record's line is its key,
// filled to its columns, " - " and its text).
std::vector<AnsiString> recordKeys(const std::vector<AnsiString>& v) {
    constexpr size_t columns = records::KeyLength + 1; // the leading space and the key
    std::vector<AnsiString> out;
    for (const AnsiString& l : v)
        if (l.size() >= columns + 3 && l.compare(columns, 3, " - ") == 0) out.push_back(l.substr(0, columns));
    return out;
}

} // namespace

void DataFolder::noteSavedFor(const std::vector<AnsiString>& lines, const AnsiString& name) {
    if (!synced_ || state_.empty() || lines.empty() || name.empty()) return;
    const AnsiString file = dir_ + names::SavesFile(MachineId());
    if (!savedForLoaded_) {
        savedForLoaded_ = true;
        if (const auto kept = keptLines(file)) savedFor_ = *kept;
    }
    const AnsiString line = names::LinesDigest(lines) + " " + name;
    if (!savedFor_.empty() && savedFor_.back() == line) return;
    std::erase(savedFor_, line);
    savedFor_.push_back(line);
    if (savedFor_.size() > 200) savedFor_.erase(savedFor_.begin(), savedFor_.end() - 200);
    try {
        platform::ReplaceWholeFile(resolve(file), platform::JoinLines(savedFor_));
    } catch (const EFileError&) {
        // Only a help to the other computers.
    }
}

void DataFolder::writeGroup(const AnsiString& file, const std::vector<AnsiString>& lines, const AnsiString& forGroup) {
    platform::ReplaceWholeFile(resolve(file), platform::JoinLines(lines));
    noteSavedFor(lines, forGroup);
}

AnsiString DataFolder::writtenFor(const std::vector<AnsiString>& lines) const {
    if (!synced_ || state_.empty() || lines.empty()) return {};
    const AnsiString digest = names::LinesDigest(lines);
    std::set<AnsiString> found;
    for (const AnsiString& name : platform::FileNamesIn(dir_)) {
        if (!names::IsSavesFile(name)) continue;
        const platform::FileStamp stamp = platform::StampOf(dir_ + name);
        Notes& n = notes_[name];
        if (!(n.stamp == stamp)) {
            n.stamp = stamp;
            n.byDigest.clear();
            if (const auto kept = keptLines(dir_ + name))
                for (const AnsiString& l : *kept)
                    if (l.size() > 17 && l[16] == ' ') n.byDigest.emplace(l.substr(0, 16), l.substr(17));
        }
        const auto [from, to] = n.byDigest.equal_range(digest);
        for (auto it = from; it != to; ++it) found.insert(it->second);
    }
    return found.size() == 1 ? *found.begin() : AnsiString();
}

bool DataFolder::holdsItsGroup(const AnsiString& path, const std::vector<AnsiString>& lines, bool keep) {
    if (!synced_ || state_.empty() || !isGroupFile(path)) return true;
    const std::vector<AnsiString> groupNames = currentNames();
    AnsiString name;
    for (size_t i = 0; i < groupNames.size(); ++i)
        if (GroupFile(static_cast<int>(i)) == path) name = groupNames[i];
    // A name that repeats cannot tell its group's lines from the other's.
    if (name.empty() || std::count(groupNames.begin(), groupNames.end(), name) != 1) return true;
    const std::vector<AnsiString> known = knownByName(name).value_or(std::vector<AnsiString>{});
    const std::vector<AnsiString> expected = expectedOf(name, known);
    bool holds = true;
    // The computer that wrote these lines noted the group they were for.
    const AnsiString by = writtenFor(lines);
    const bool told = !by.empty() && std::count(groupNames.begin(), groupNames.end(), by) == 1;
    if (told) holds = by == name;
    // A missing or empty file of a group that had lines is the engine
    // between its two renames of a conflict, a move still arriving, or
    // another group's empty file brought ahead of the names (a new group
    // after a renumbering): nothing is written from it for a while. One a
    // deletion set aside (its journal is there) is merged back by the
    // deletion's undo, so a save there goes ahead.
    if (lines.empty() && !expected.empty() && !platform::FileExists(dir_ + groups::JournalName)) holds = false;
    if (!lines.empty() && !told) {
        const size_t shared = sharedLines(expected, lines);
        if (!expected.empty()) {
            holds = shared * 2 >= expected.size();
        } else if (!known.empty()) {
            // Known only by this machine's adds, not yet seen elsewhere: a
            // version holding none of them, nor their keys, may be a new
            // group's under this number, its names still on their way.
            holds = sharedLines(known, lines) > 0 || sharedLines(recordKeys(known), recordKeys(lines)) > 0;
        }
        // Mostly lines this machine never knew of the group (a group made
        // lately knows few): they may be another group's, where mostly
        // that group's (not for a line saved into it under another
        // numbering).
        if (holds && shared * 2 < lines.size()) {
            const AnsiString owner = groupOfLines(lines, groupNames, name);
            holds = owner == name || (!owner.empty() && !mostlyOf(owner, lines));
        }
    }
    loadUnsettled();
    if (!holds) {
        const auto [since, fresh] = unsettled_.emplace(name, now());
        if (fresh) saveUnsettled();
        if (fresh && SyncTrace)
            SyncTrace("not held " + names::NameOf(path) + " of " + name + " lines=" + TraceKeys(lines) +
                      (told ? " noted for " + by : AnsiString()));
        if (told || now() - since->second < SettleSeconds) return false;
        // So long: another computer changed the group itself that much,
        // unless its lines are more another group's (or a deleted one's)
        // than this one's; such a file is put right instead.
        const AnsiString owner = groupOfLines(lines, groupNames, name);
        if (owner != name && (owner.empty() || mostlyOf(owner, lines))) return false;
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

namespace {

// A version sharing `gone` of its `size` lines with a deleted group, and at
// most `most` with any group that stands, is the deleted group's: only
// where most of its lines are that group's (half, where no group that
// stands has any: a save made there before the deletion was known, a line
// added and one edited). One that shares a few goes to a group that
// stands, so nothing is dropped on a guess.
bool ofDeleted(size_t gone, size_t most, size_t size) {
    return gone > most && (gone * 2 > size || (most == 0 && gone * 2 == size));
}

} // namespace

bool DataFolder::mostlyOf(const AnsiString& owner, const std::vector<AnsiString>& lines) const {
    const std::vector<AnsiString> known = knownByName(owner).value_or(std::vector<AnsiString>{});
    if (const size_t byLines = sharedLines(known, lines); byLines > 0) return byLines * 2 >= lines.size();
    const std::vector<AnsiString> keys = recordKeys(lines);
    return !keys.empty() && sharedLines(recordKeys(known), keys) * 2 >= keys.size();
}

bool DataFolder::ofGoneGroup(const std::vector<AnsiString>& lines, const std::vector<AnsiString>& groupNames) const {
    const auto shared = [&](const std::vector<AnsiString>& known) { return sharedLines(known, lines); };
    size_t gone = 0, most = 0;
    for (const auto& g : goneGroups()) gone = std::max(gone, shared(g));
    if (gone == 0) return false;
    for (const AnsiString& name : groupNames)
        if (const auto known = knownByName(name)) most = std::max(most, shared(*known));
    return ofDeleted(gone, most, lines.size());
}

AnsiString DataFolder::groupOfLines(const std::vector<AnsiString>& lines, const std::vector<AnsiString>& groupNames,
                                    const AnsiString& fallback) const {
    // The group whose lines, as this machine last knew them by its name,
    // `lines` hold the most of; `fallback` unless another holds more. The
    // group the computer that wrote them noted first.
    if (lines.empty()) return fallback;
    if (const AnsiString by = writtenFor(lines);
        !by.empty() && std::count(groupNames.begin(), groupNames.end(), by) == 1)
        return by;
    std::vector<AnsiString> names{fallback};
    for (const AnsiString& name : std::set<AnsiString>(groupNames.begin(), groupNames.end()))
        if (name != fallback && std::count(groupNames.begin(), groupNames.end(), name) == 1) names.push_back(name);
    std::vector<std::vector<AnsiString>> known;
    for (const AnsiString& name : names) known.push_back(knownByName(name).value_or(std::vector<AnsiString>{}));
    const auto gone = goneGroups();
    // Of `groups` (the names' in their order), the one sharing the most with
    // `mine`, the first on a tie; none where it is a deleted group's version.
    size_t most = 0;
    const auto pick = [&](const std::vector<std::vector<AnsiString>>& groups,
                          const std::vector<std::vector<AnsiString>>& deleted,
                          const std::vector<AnsiString>& mine) -> std::optional<AnsiString> {
        size_t at = 0;
        most = sharedLines(groups[0], mine);
        for (size_t i = 1; i < groups.size(); ++i)
            if (const size_t n = sharedLines(groups[i], mine); n > most) {
                most = n;
                at = i;
            }
        for (const auto& g : deleted)
            if (ofDeleted(sharedLines(g, mine), most, lines.size())) return std::nullopt;
        return names[at];
    };
    // A version of a deleted group: "", it goes with its group.
    const auto byLines = pick(known, gone, lines);
    if (!byLines) return {};
    if (most > 0) return *byLines;
    // No group has any of its lines: told by its records' keys instead, so
    // that a small group whose records the other computer edited is still
    // known (a record's line is its key, filled to its columns, " - " and
    // its text).
    const auto keys = recordKeys;
    const std::vector<AnsiString> ofLines = keys(lines);
    if (ofLines.empty()) return *byLines;
    const auto keysOf = [&](const std::vector<std::vector<AnsiString>>& groups) {
        std::vector<std::vector<AnsiString>> out;
        for (const auto& g : groups) out.push_back(keys(g));
        return out;
    };
    return pick(keysOf(known), keysOf(gone), ofLines).value_or(AnsiString());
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
    // A version taken for this group that shares nothing with it (not a
    // line, not a record's key) while its lines are known, nor with any
    // other group, deleted ones among them: most likely a group's this
    // machine does not know yet, its names still on their way. The copy
    // waits for them a while.
    const std::vector<AnsiString> knownHere = knownByName(name).value_or(std::vector<AnsiString>{});
    const auto sharesGone = [&](const std::vector<AnsiString>& lines) {
        const auto gone = goneGroups();
        return std::any_of(gone.begin(), gone.end(), [&](const auto& g) { return sharedLines(g, lines) > 0; });
    };
    const auto unknown = [&](const std::vector<AnsiString>& lines, const AnsiString& in) {
        return in == name && !lines.empty() && !knownHere.empty() && ownOf(name, lines).empty() &&
               sharedLines(recordKeys(knownHere), recordKeys(lines)) == 0 && !sharesGone(lines);
    };
    if (unknown(ours, oursIn) || unknown(theirs, theirsIn)) {
        loadUnsettled();
        const auto [since, fresh] = unsettled_.emplace(name, now());
        if (fresh) saveUnsettled();
        if (now() - since->second < SettleSeconds) return true;
    }
    if (SyncTrace)
        SyncTrace("copy " + copy + " of " + name + ": ours=" + TraceKeys(ours) + " in " + oursIn +
                  ", theirs=" + TraceKeys(theirs) + " in " + theirsIn);
    if (oursIn == name && theirsIn == name) return false; // both the group's: merged as such
    const auto fileOf = [&](const AnsiString& group) {
        const auto other = std::find(groupNames.begin(), groupNames.end(), group);
        return GroupFile(static_cast<int>(other - groupNames.begin()));
    };
    // Another group's version joins that group's file only once it stands
    // there: until then the copy waits, and nothing is written from names
    // that are still on their way.
    for (const AnsiString& group : {oursIn, theirsIn}) {
        if (group.empty() || group == name) continue;
        const AnsiString file = fileOf(group);
        if (!HoldsItsGroup(file)) return true;
    }
    std::optional<std::vector<AnsiString>> forName;
    std::vector<AnsiString> staying; // this group's own lines in the others' versions
    for (const auto& [lines, group] : {std::pair{&ours, oursIn}, std::pair{&theirs, theirsIn}}) {
        if (group == name) {
            forName = forName ? UnionLines(*forName, *lines) : *lines;
            continue;
        }
        const std::vector<AnsiString> own = ownOf(name, *lines);
        staying = UnionLines(staying, own);
        if (group.empty()) continue; // of a group deleted here: the rest goes with it
        // The rest joins its group's file.
        const AnsiString file = fileOf(group);
        const std::vector<AnsiString> now =
            platform::StampOf(file).exists ? readLines(file, stamp, false) : std::vector<AnsiString>{};
        const std::vector<AnsiString> merged = UnionLines(now, Without(*lines, own));
        if (merged != now) {
            writeGroup(file, merged, group);
            remember(file, platform::StampOf(file), &merged, false);
            changes.groupFiles.insert(file);
        }
    }
    // Neither is the group's: its lines as this machine knew them; where it
    // knew none, the file stays as it is.
    if (!forName) {
        const auto known = knownByName(name);
        forName = known && !known->empty() ? *known : ours;
    }
    *forName = UnionLines(*forName, staying);
    if (replaceMerged(path, *forName, ours, name)) changes.groupFiles.insert(path);
    supersede({&theirs});
    platform::DeleteFile(dir_ + copy);
    return true;
}

} // namespace storage
