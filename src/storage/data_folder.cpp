#include "storage/data_folder.h"

#include "groups/deletion_journal.h"
#include "groups/renumber.h"
#include "platform/text_lines.h"
#include "storage/data_files.h"
#include "storage/data_folder_names.h"
#include "storage/line_merge.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

namespace storage {

namespace {

using names::GroupNumber;
using names::NameOf;
using names::ParseStamp;
using names::StampText;

AnsiString megabytes(unsigned long long bytes) { return platform::IntToStr(static_cast<long long>(bytes >> 20)); }

} // namespace

void DataFolder::Open(const AnsiString& dir) {
    dir_ = dir;
    known_.clear();
    tooLarge_.clear();
}

AnsiString DataFolder::GroupFile(int group) const { return GroupFilePath(dir_, group); }

AnsiString DataFolder::realDir() const { return platform::RealPath(dir_); }

bool DataFolder::isGroupFile(const AnsiString& path) const { return path != Alias(); }

AnsiString DataFolder::resolve(const AnsiString& path) const {
    if (!platform::EntryAt(path).link) return path;
    const AnsiString inside = realDir();
    const AnsiString target = platform::RealPath(path);
    if (!target.empty() && !inside.empty() && target.size() > inside.size() + 1 &&
        target.compare(0, inside.size() + 1, inside + "/") == 0 &&
        target.find('/', inside.size() + 1) == AnsiString::npos && platform::EntryAt(target).regular)
        return target;
    throw EFileError(platform::Cp1250("Súbor „") + platform::Shown(path) +
                     platform::Cp1250("“ je odkaz, ktorý nevedie na súbor v priečinku DATA. Nedá sa čítať a nič sa "
                                      "cezeň nezapíše."));
}

platform::FileContent DataFolder::Read(const AnsiString& path) const {
    platform::FileContent content = platform::ReadRegularFile(resolve(path), limit_);
    if (!content.whole) names::KeepWholeLines(content.bytes);
    return content;
}

bool DataFolder::Exists(const AnsiString& path) const { return platform::FileExists(path); }

bool DataFolder::CanRead(const AnsiString& path) const {
    try {
        platform::ReadRegularFile(resolve(path), 0);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

void DataFolder::remember(const AnsiString& path, const platform::FileStamp& stamp,
                          const std::vector<AnsiString>* lines, bool own) {
    remember(path, stamp, lines ? std::make_shared<const std::string>(platform::JoinLines(*lines)) : nullptr, own);
}

void DataFolder::remember(const AnsiString& path, const platform::FileStamp& stamp, const platform::SharedBytes& bytes,
                          bool own) {
    Known& k = known_[path];
    k.stamp = stamp;
    k.hasLines = bytes != nullptr && isGroupFile(path);
    k.bytes = k.hasLines ? bytes : nullptr;
    if (own) {
        lastWrite_[path] = stamp;
        noteWritten(path, stamp);
    } else {
        lastWrite_.erase(path);
    }
    if (bytes && path == Alias()) names_ = platform::SplitLines(*bytes);
    if (!bytes || state_.empty() || path.compare(0, dir_.size(), dir_) != 0) return;
    // Every version of the names this machine knew, its own among them.
    if (path == Alias()) takeNames(names_, own);
    // The base of a merge is the last version that came from outside: this
    // machine's own saves are the changes a merge applies to it.
    if (own) return;
    auto& kept = baseStamp_[path];
    if (!(kept == stamp) || !stamp.exists) {
        keepBase(NameOf(path), *bytes);
        kept = stamp;
    }
}

platform::SharedBytes DataFolder::readBytes(const AnsiString& path, platform::FileStamp& stamp, bool& whole,
                                            std::string& damaged) const {
    const AnsiString file = resolve(path);
    platform::FileContent content = platform::ReadRegularFile(file, limit_);
    stamp = content.stamp;
    whole = content.whole;
    // A NUL (the file damaged by another program) ends what a list reads;
    // the lines after it would be gone with the next save, so the file is
    // kept as it is beside it first.
    const auto nul = content.bytes.find('\0');
    if (nul != std::string::npos) damaged = content.bytes;
    if (!content.whole) names::KeepWholeLines(content.bytes);
    if (nul < content.bytes.size()) content.bytes.resize(nul);
    return std::make_shared<const std::string>(std::move(content.bytes));
}

void DataFolder::afterRead(const AnsiString& path, bool whole, const std::string& damaged, bool notify) {
    if (!damaged.empty()) KeepDamagedFile(path, damaged);
    if (!whole) {
        const bool first = tooLarge_.insert(path).second;
        if (notify && first && Notify)
            Notify(platform::Cp1250("Súbor ") + NameOf(path) + platform::Cp1250(" je väčší ako ") + megabytes(limit_) +
                   platform::Cp1250(" MB. Ukazuje sa len jeho začiatok a nič sa doň nezapíše."));
    } else {
        tooLarge_.erase(path);
    }
}

std::vector<AnsiString> DataFolder::readLines(const AnsiString& path, platform::FileStamp& stamp, bool notify) {
    bool whole = true;
    std::string damaged;
    const platform::SharedBytes bytes = readBytes(path, stamp, whole, damaged);
    afterRead(path, whole, damaged, notify);
    return platform::SplitLines(*bytes);
}

DataFolder::Loaded DataFolder::readForLoad(const AnsiString& path) const {
    Loaded loaded;
    // Stamped before reading where it is missing: a file another program
    // makes meanwhile is a change too.
    loaded.stamp = platform::StampOf(path);
    if (!loaded.stamp.exists) {
        if (platform::EntryAt(path).exists) resolve(path); // a link to nothing: said as such
        loaded.missing = true;
        return loaded;
    }
    loaded.bytes = readBytes(path, loaded.stamp, loaded.whole, loaded.damaged);
    return loaded;
}

void DataFolder::accept(const AnsiString& path, Loaded& loaded, bool keep) {
    if (loaded.missing) {
        if (keep) remember(path, loaded.stamp, std::make_shared<const std::string>(), false);
        tooLarge_.erase(path);
        loaded.lines = {};
        return;
    }
    afterRead(path, loaded.whole, loaded.damaged, true);
    // Lines made ahead of the bytes are kept (in their order).
    if (loaded.lines.owners.empty() || loaded.lines.owners.front() != loaded.bytes)
        loaded.lines = platform::SharedLines::Of(loaded.bytes);
    // A version this machine wrote itself is no news from outside, also
    // when read by the program started anew.
    const auto written = lastWrite_.find(path);
    const bool own =
        (written != lastWrite_.end() && written->second == loaded.stamp) || writtenHere(path, loaded.stamp);
    if (keep) remember(path, loaded.stamp, loaded.bytes, own);
    if (keep && !own && isGroupFile(path) && !tooLarge_.count(path) && synced_) {
        std::vector<AnsiString> lines = loaded.lines.Strings();
        if (holdsItsGroup(path, lines, true) && reconcile(path, lines))
            loaded.lines = platform::SharedLines::Own(std::move(lines));
    }
}

bool DataFolder::writtenHere(const AnsiString& path, const platform::FileStamp& stamp) {
    // The last version of each group this machine changed and has not yet
    // seen from outside, kept in the state folder.
    if (!synced_ || state_.empty() || !stamp.exists || !isGroupFile(path)) return false;
    loadPending();
    if (std::any_of(pending_.begin(), pending_.end(), [&](const auto& p) { return p.second.written == stamp; }))
        return true;
    loadWritten();
    const auto it = written_.find(NameOf(path));
    return it != written_.end() && !it->second.empty() && it->second.back() == stamp;
}

void DataFolder::loadWritten() {
    if (writtenLoaded_ || state_.empty()) return;
    writtenLoaded_ = true;
    const auto kept = keptLines(state_ + "written");
    if (!kept) return;
    // "DEVICE INODE SIZE MODIFIED CHANGED NAME"
    for (const AnsiString& l : *kept) {
        platform::FileStamp stamp;
        int used = 0;
        if (ParseStamp(l.c_str(), stamp, &used) && used > 0)
            written_[l.substr(static_cast<size_t>(used))].push_back(stamp);
    }
}

void DataFolder::noteWritten(const AnsiString& path, const platform::FileStamp& stamp) {
    // Each group file's last version written here, kept in the state folder
    // of a synced DATA: the program started anew still knows it for its own
    // (in a conflict copy the engine made of it, too).
    if (!synced_ || state_.empty() || !stamp.exists || !isGroupFile(path)) return;
    loadWritten();
    // The last few: a look can write again (this machine's changes applied
    // to a version from outside) before the engine's copy of the one
    // before is looked at.
    std::vector<platform::FileStamp>& last = written_[NameOf(path)];
    last.push_back(stamp);
    if (last.size() > 8) last.erase(last.begin());
    std::vector<AnsiString> out;
    for (const auto& [name, stamps] : written_)
        for (const platform::FileStamp& w : stamps) out.push_back(StampText(w) + " " + name);
    keepState("written", out);
}

void DataFolder::supersede(const std::vector<const std::vector<AnsiString>*>& versions) {
    if (!synced_ || state_.empty()) return;
    loadSuperseded();
    bool added = false;
    for (const std::vector<AnsiString>* lines : versions) {
        const AnsiString d = names::LinesDigest(*lines);
        if (std::find(superseded_.begin(), superseded_.end(), d) != superseded_.end()) continue;
        superseded_.push_back(d);
        added = true;
    }
    if (!added) return;
    if (superseded_.size() > 512) superseded_.erase(superseded_.begin(), superseded_.end() - 512);
    keepState("superseded", superseded_);
}

void DataFolder::loadSuperseded() {
    if (supersededLoaded_) return;
    supersededLoaded_ = true;
    if (const auto kept = keptLines(state_ + "superseded")) superseded_ = *kept;
}

bool DataFolder::isSuperseded(const std::vector<AnsiString>& lines) {
    if (!synced_ || state_.empty()) return false;
    loadSuperseded();
    return std::find(superseded_.begin(), superseded_.end(), names::LinesDigest(lines)) != superseded_.end();
}

platform::SharedLines DataFolder::LoadShared(const AnsiString& path, bool keep) {
    Loaded loaded = readForLoad(path);
    accept(path, loaded, keep);
    return std::move(loaded.lines);
}

DataFolder::Loaded DataFolder::ReadAhead(const AnsiString& path, const AnsiString& stateFolder) const {
    Loaded loaded = readForLoad(path);
    if (loaded.missing || !loaded.bytes || stateFolder.empty()) return loaded;
    // The base compared here, as keeping it compares it, so that loading
    // need not read a large group's base again.
    const AnsiString base = stateFolder + NameOf(path);
    try {
        platform::FileContent kept = platform::ReadRegularFile(base, loaded.bytes->size() + 1);
        if (kept.bytes == *loaded.bytes) {
            loaded.baseFile = base;
            loaded.baseStamp = kept.stamp;
        }
    } catch (const EFileError&) {
    }
    return loaded;
}

std::optional<platform::SharedLines> DataFolder::LoadReadAhead(const AnsiString& path, bool keep, Loaded&& ahead,
                                                               bool& inOrder) {
    inOrder = false;
    // The stamp holds the file's identity, size and times in ns: a save by
    // this program or another since the read (a new file renamed over it,
    // or one written in place) changes it.
    if (ahead.missing || !ahead.bytes || !(platform::StampOf(path) == ahead.stamp)) return std::nullopt;
    const bool hadLines = !ahead.lines.owners.empty();
    Loaded loaded = std::move(ahead);
    // The base found holding these bytes, and not replaced since, is not
    // read again to be compared.
    if (keep && !loaded.baseFile.empty() && loaded.baseFile == state_ + NameOf(path) &&
        platform::StampOf(loaded.baseFile) == loaded.baseStamp)
        baseStamp_[path] = loaded.stamp;
    accept(path, loaded, keep);
    inOrder = hadLines && !loaded.lines.owners.empty() && loaded.lines.owners.front() == loaded.bytes;
    return std::move(loaded.lines);
}

std::vector<AnsiString> DataFolder::LoadLines(const AnsiString& path, bool keep) {
    return LoadShared(path, keep).Strings();
}

bool DataFolder::ChangedElsewhere(const AnsiString& path) const {
    const auto it = known_.find(path);
    return it != known_.end() && platform::StampOf(path) != it->second.stamp;
}

platform::SharedBytes DataFolder::Held(const AnsiString& path) const {
    const auto it = known_.find(path);
    if (it == known_.end() || !it->second.hasLines || platform::StampOf(path) != it->second.stamp) return nullptr;
    return it->second.bytes;
}

DataFolder::Shared DataFolder::ReadShared(const AnsiString& path) const {
    Shared out;
    if (const auto it = known_.find(path); it != known_.end() && it->second.hasLines && it->second.bytes) {
        const platform::FileStamp now = platform::StampOf(path);
        if (now.exists && now == it->second.stamp) {
            out.bytes = it->second.bytes;
            out.stamp = now;
            return out;
        }
    }
    platform::FileContent content = Read(path);
    out.stamp = content.stamp;
    out.own = std::move(content.bytes);
    return out;
}

std::optional<std::vector<AnsiString>> DataFolder::SaveLines(const AnsiString& path,
                                                             const std::vector<AnsiString>& lines) {
    return SaveLineViews(path, std::vector<std::string_view>(lines.begin(), lines.end()));
}

std::optional<std::vector<AnsiString>> DataFolder::SaveLineViews(const AnsiString& path,
                                                                 const std::vector<std::string_view>& lines) {
    if (tooLarge_.count(path))
        throw EFileError(platform::Cp1250("Súbor ") + NameOf(path) + platform::Cp1250(" je väčší ako ") +
                         megabytes(limit_) + platform::Cp1250(" MB a otvoril sa len na čítanie. Zmena sa neuložila."));
    std::optional<std::vector<AnsiString>> merged;
    // What this change was made on, the base of every merge below; and what
    // is known now, put back should the write fail.
    const auto found = known_.find(path);
    const std::optional<Known> before = found == known_.end() ? std::nullopt : std::optional<Known>(found->second);
    const bool mergeable = before && before->hasLines && isGroupFile(path);
    const std::vector<AnsiString> namesBefore = synced_ && path == Alias() ? names_ : std::vector<AnsiString>{};
    try {
        // Another program's save can come at any moment: before the write
        // and in the moment before the rename. A group file then gets this
        // change applied to it as it is; a few such rounds at most.
        std::vector<AnsiString> mergedWith; // the other program's version merged into this save
        for (int round = 0;; ++round) {
            const bool changed = before && platform::StampOf(path) != known_[path].stamp;
            if (changed && mergeable) {
                platform::FileStamp now = platform::StampOf(path);
                const std::vector<AnsiString> theirs =
                    now.exists ? readLines(path, now, false) : std::vector<AnsiString>{};
                merged = MergeLines(before->lines(), std::vector<AnsiString>(lines.begin(), lines.end()), theirs);
                mergedWith = theirs;
                known_[path].stamp = now;
            }
            const AnsiString file = resolve(path);
            const platform::FileStamp expected = before ? known_[path].stamp : platform::FileStamp{};
            const auto bytes = std::make_shared<const std::string>(merged ? platform::JoinLines(*merged)
                                                                          : platform::JoinLineViews(lines));
            try {
                platform::ReplaceWholeFile(file, *bytes,
                                           [&] { return !before || platform::StampOf(path) == expected; });
            } catch (const platform::EFileChanged&) {
                if (round < 4 && mergeable) continue;
                throw;
            }
            remember(path, platform::StampOf(path), bytes, !merged);
            // Only where a file-sync engine keeps DATA: elsewhere there is
            // nothing to note, and no copy of a large file's lines to make.
            if (synced_ && (isGroupFile(path) || path == Alias())) {
                const std::vector<AnsiString> written =
                    merged ? *merged : std::vector<AnsiString>(lines.begin(), lines.end());
                if (isGroupFile(path)) {
                    // What this save was made from is gone past.
                    const std::vector<AnsiString> from = mergeable ? before->lines() : std::vector<AnsiString>{};
                    std::vector<const std::vector<AnsiString>*> pastVersions;
                    if (mergeable) pastVersions.push_back(&from);
                    if (merged) pastVersions.push_back(&mergedWith);
                    supersede(pastVersions);
                    const AnsiString name = groupSavedFor(path);
                    noteSavedFor(written, name);
                    notePending(name, path, from, std::vector<AnsiString>(lines.begin(), lines.end()));
                    keepByName(name, written);
                } else {
                    renamedGroups(namesBefore, written);
                    forgetNamesBut(written);
                }
            }
            return merged;
        }
    } catch (...) {
        if (before) known_[path] = *before;
        throw;
    }
}

AnsiString DataFolder::FirstLine(const AnsiString& path) {
    const std::vector<AnsiString> lines = platform::SplitLines(platform::ReadRegularFile(resolve(path), 1 << 16).bytes);
    return lines.empty() ? AnsiString() : lines[0];
}

bool DataFolder::CreateEmpty(const AnsiString& path) {
    try {
        return platform::CreateEmptyFile(resolve(path));
    } catch (const EFileError&) {
        return false;
    }
}

void DataFolder::WriteText(const AnsiString& path, const AnsiString& text) {
    const AnsiString file = resolve(path);
    platform::ReplaceWholeFile(file, text);
    remember(path, platform::StampOf(path), nullptr, true);
}

bool DataFolder::TryWriteText(const AnsiString& path, const AnsiString& text) {
    try {
        WriteText(path, text);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

bool DataFolder::CreateFolder() {
    AnsiString d = dir_;
    while (!d.empty() && d.back() == '/') d.pop_back();
    return platform::CreateDirectory(d);
}

bool DataFolder::Rename(const AnsiString& from, const AnsiString& to) {
    try {
        resolve(from);
    } catch (const EFileError&) {
        return false;
    }
    return platform::RenameFile(from, to);
}

void DataFolder::KeepDamagedFile(const AnsiString& path, const std::string& bytes) {
    for (int n = 0; n < 100; ++n) {
        const AnsiString copy = path + ".bak" + (n == 0 ? AnsiString() : platform::IntToStr(n));
        if (platform::FileExists(copy)) {
            try {
                if (platform::ReadRegularFile(copy, bytes.size() + 1).bytes == bytes) return; // kept already
            } catch (const EFileError&) {
            }
            continue;
        }
        platform::ReplaceWholeFile(copy, bytes);
        if (Notify)
            Notify(platform::Cp1250("Súbor ") + NameOf(path) +
                   platform::Cp1250(" je poškodený: obsahuje znak NUL a riadky za ním sa nenačítajú. "
                                    "Celý súbor je uschovaný ako ") +
                   NameOf(copy) + ".");
        return;
    }
    throw EFileError(platform::Cp1250("Kópiu poškodeného súboru ") + NameOf(path) +
                     platform::Cp1250(" sa nepodarilo uschovať: záložných kópií je už 100."));
}

void DataFolder::RecoverInterruptedWork() {
    for (const AnsiString& name : platform::FileNamesIn(dir_))
        if (IsLeftoverOfSave(name)) platform::DeleteFile(dir_ + name);

    const AnsiString journalFile = dir_ + groups::JournalName;
    if (!platform::EntryAt(journalFile).exists) return;
    std::optional<groups::DeletionJournal> journal;
    try {
        journal = groups::ParseJournal(platform::ReadRegularFile(resolve(journalFile), 1 << 20).bytes);
    } catch (const EFileError& e) {
        // Not a journal this program wrote (a FIFO, a link): left alone.
        if (Notify) Notify(e.Message());
        return;
    }
    if (!journal) {
        // Never acted on: a journal is written whole before the first move.
        platform::DeleteFile(journalFile);
        return;
    }
    // Another computer's, brought by a file-sync engine: that one finishes
    // or undoes it.
    if (!journal->machine.empty() && journal->machine != MachineId()) return;
    const auto inodeAt = [&](const AnsiString& name) { return platform::EntryAt(dir_ + name).inode; };
    const auto exists = [&](const AnsiString& name) { return platform::FileExists(dir_ + name); };
    bool aliasWritten = false;
    try {
        aliasWritten =
            platform::FileExists(Alias()) &&
            groups::AliasDigest(platform::ReadRegularFile(resolve(Alias()), 1 << 24).bytes) == journal->newAlias;
    } catch (const EFileError&) {
    }
    if (aliasWritten) {
        // The new ALIAS stands: only the deleted groups' files are left.
        for (const auto& m : journal->moves)
            if (groups::IsSetAside(m.to)) platform::DeleteFile(dir_ + m.to);
        // No group left: the empty stand-in, if the end came before it.
        if (journal->createdFirst && !platform::FileExists(FirstGroup())) platform::ReplaceWholeFile(FirstGroup(), "");
    } else {
        // The old ALIAS stands: every file goes back where it was, newest
        // move first.
        if (journal->createdFirst) {
            // The empty stand-in for no group was made after every move; the
            // first group's own file was set aside by then.
            bool firstSetAside = false;
            for (const auto& m : journal->moves)
                if (m.from == "velpar1.txt" && exists(m.to)) firstSetAside = true;
            if (firstSetAside && platform::FileSize(FirstGroup()) == 0) platform::DeleteFile(FirstGroup());
        }
        for (auto m = journal->moves.rbegin(); m != journal->moves.rend(); ++m) {
            if (!exists(m->to)) continue;
            // A move not made: the file at its target is another one (a
            // save on another computer wrote a group's file there again).
            if (m->inode != 0 && inodeAt(m->to) != m->inode) continue;
            if (m->inode == 0 && exists(m->from)) continue; // an older journal cannot tell
            if (!exists(m->from)) {
                platform::RenameFile(dir_ + m->to, dir_ + m->from);
                continue;
            }
            // Both there: a save on another computer wrote the group's file
            // again meanwhile. The moved file is merged back into it, every
            // line of either, never dropped unread.
            try {
                platform::FileStamp stamp;
                const std::vector<AnsiString> now = readLines(dir_ + m->from, stamp, false);
                const std::vector<AnsiString> moved = readLines(dir_ + m->to, stamp, false);
                const std::vector<AnsiString> merged = UnionLines(now, moved);
                if (merged != now) platform::ReplaceWholeFile(resolve(dir_ + m->from), platform::JoinLines(merged));
                platform::DeleteFile(dir_ + m->to);
            } catch (const EFileError& e) {
                // Kept, with the journal, for the next start; and said.
                if (Notify)
                    Notify(platform::Cp1250("Prerušené mazanie skupín sa nedalo vrátiť: súbor ") + m->to +
                           platform::Cp1250(" zostáva v priečinku DATA. ") + e.Message());
                return;
            }
        }
    }
    platform::DeleteFile(journalFile);
}

void DataFolder::DeleteGroups(int groupCount, const std::vector<int>& positions,
                              const std::vector<AnsiString>& newNames, bool createFirst) {
    const std::vector<groups::FileMove> plan = groups::RenumberPlan(groupCount, positions);
    // Every move is undone, newest first, if a later step fails, so a group
    // name never points at another group's records. The journal says the
    // same to the next start should this process end part way.
    groups::DeletionJournal journal;
    journal.createdFirst = createFirst;
    const AnsiString newAlias = platform::JoinLines(newNames);
    journal.newAlias = groups::AliasDigest(newAlias);
    // Which files are there is followed through the plan: a group without
    // a file has nothing to move. A link or other odd file in a group's
    // place stops the deletion before anything moves.
    std::set<int> existing;
    std::map<int, unsigned long long> inodes; // of the file each number holds, step by step
    for (int i = 0; i < groupCount; ++i) {
        const AnsiString f = GroupFile(i);
        const platform::Entry entry = platform::EntryAt(f);
        if (!entry.exists) continue;
        if (!entry.regular)
            throw EFileError(platform::Cp1250("Súbor ") + NameOf(f) +
                             platform::Cp1250(" nie je obyčajný súbor; skupiny sa nezmazali."));
        existing.insert(i + 1);
        inodes[i + 1] = entry.inode;
    }
    // What the deleted groups hold as they go, to tell their versions by
    // should another computer's save bring one back (what was known of a
    // group may be less: a group made elsewhere and read here only empty).
    std::map<int, std::vector<AnsiString>> going;
    if (synced_ && !state_.empty())
        for (const int p : positions)
            if (p >= 0 && p < groupCount && existing.count(p + 1)) try {
                    platform::FileStamp stamp;
                    going[p] = readLines(GroupFile(p), stamp, false);
                } catch (const EFileError&) {
                    // Then only what was known tells them.
                }
    journal.machine = MachineId();
    // A deleted group's file is set aside under a name no file has: one
    // left by a deletion cut short is never written over unread.
    long long aside = 0;
    const auto nextAside = [&] {
        AnsiString name;
        do name = "velpar.deleted" + platform::IntToStr(++aside);
        while (platform::FileExists(dir_ + name));
        return name;
    };
    for (const groups::FileMove& m : groups::MovesOfExistingFiles(plan, std::move(existing))) {
        const AnsiString from = NameOf(GroupFile(m.from - 1));
        const AnsiString to = m.to == 0 ? nextAside() : NameOf(GroupFile(m.to - 1));
        const unsigned long long inode = inodes[m.from];
        inodes.erase(m.from);
        if (m.to != 0) inodes[m.to] = inode;
        journal.moves.push_back({from, to, inode});
    }
    const AnsiString journalFile = dir_ + groups::JournalName;
    platform::ReplaceWholeFile(journalFile, groups::JournalText(journal));

    size_t done = 0;
    bool createdFirst = false;
    try {
        for (const auto& m : journal.moves) {
            platform::MoveFile(dir_ + m.from, dir_ + m.to);
            ++done;
        }
        if (journal.createdFirst) {
            platform::ReplaceWholeFile(FirstGroup(), "");
            createdFirst = true;
        }
        // ALIAS last: only once the files stand where its lines say.
        platform::ReplaceWholeFile(resolve(Alias()), newAlias);
    } catch (...) {
        if (createdFirst) platform::DeleteFile(FirstGroup());
        bool undone = true;
        while (done > 0) {
            --done;
            undone = platform::RenameFile(dir_ + journal.moves[done].to, dir_ + journal.moves[done].from) && undone;
        }
        // A move that could not be undone now is undone at the next start.
        if (undone) platform::DeleteFile(journalFile);
        throw;
    }
    for (const auto& m : journal.moves)
        if (groups::IsSetAside(m.to)) platform::DeleteFile(dir_ + m.to);
    platform::DeleteFile(journalFile);
    // The bases move with their files: each group keeps its own.
    for (const auto& m : journal.moves) moveBase(m.from, groups::IsSetAside(m.to) ? AnsiString() : m.to);
    baseStamp_.clear();
    // What was known of the groups deleted here tells their files, should
    // another computer's save bring one back.
    if (static_cast<int>(names_.size()) == groupCount)
        for (const int p : positions)
            if (p >= 0 && p < groupCount) keepGone(names_[static_cast<size_t>(p)], going[p]);
    remember(Alias(), platform::StampOf(Alias()), &newNames, true);
    forgetNamesBut(newNames);
    // The group files moved: what was known of them is no longer theirs.
    for (auto it = known_.begin(); it != known_.end();) it = it->first == Alias() ? std::next(it) : known_.erase(it);
    tooLarge_.clear();
}

} // namespace storage
