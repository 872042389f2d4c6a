#include "storage/data_folder.h"

#include "groups/deletion_journal.h"
#include "groups/renumber.h"
#include "platform/text_lines.h"
#include "storage/data_files.h"
#include "storage/line_merge.h"

#include "storage/sync_names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

namespace storage {

namespace {

// The number N of "velparN.txt", or 0.
int groupNumber(std::string_view name) {
    constexpr std::string_view head = "velpar", tail = ".txt";
    if (name.size() <= head.size() + tail.size() || name.substr(0, head.size()) != head ||
        name.substr(name.size() - tail.size()) != tail)
        return 0;
    const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (digits.empty() || digits.size() > 6 || digits[0] == '0') return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

AnsiString nameOf(const AnsiString& path) { return path.substr(path.find_last_of('/') + 1); }

AnsiString megabytes(unsigned long long bytes) { return platform::IntToStr(static_cast<long long>(bytes >> 20)); }

} // namespace

void DataFolder::Open(const AnsiString& dir) {
    dir_ = dir;
    known_.clear();
    tooLarge_.clear();
}

AnsiString DataFolder::GroupFile(int group) const { return GroupFilePath(dir_, group); }

AnsiString DataFolder::realDir() const {
    char* real = ::realpath(dir_.c_str(), nullptr);
    if (!real) return {};
    AnsiString r = real;
    std::free(real);
    return r;
}

bool DataFolder::isGroupFile(const AnsiString& path) const { return path != Alias(); }

AnsiString DataFolder::resolve(const AnsiString& path) const {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    const AnsiString inside = realDir();
    char* real = ::realpath(path.c_str(), nullptr);
    AnsiString target;
    if (real) {
        target = real;
        std::free(real);
    }
    struct stat to {};
    if (!target.empty() && !inside.empty() && target.size() > inside.size() + 1 &&
        target.compare(0, inside.size() + 1, inside + "/") == 0 &&
        target.find('/', inside.size() + 1) == AnsiString::npos && ::stat(target.c_str(), &to) == 0 &&
        S_ISREG(to.st_mode))
        return target;
    throw EFileError(platform::Cp1250("Súbor „") + platform::Shown(path) +
                     platform::Cp1250("“ je odkaz, ktorý nevedie na súbor v priečinku DATA. Nedá sa čítať a nič sa "
                                      "cezeň nezapíše."));
}

platform::FileContent DataFolder::Read(const AnsiString& path) const {
    platform::FileContent content = platform::ReadRegularFile(resolve(path), limit_);
    if (!content.whole) {
        const auto end = content.bytes.find_last_of("\r\n");
        content.bytes.resize(end == std::string::npos ? 0 : end + 1);
    }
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
    Known& k = known_[path];
    k.stamp = stamp;
    k.hasLines = lines != nullptr && isGroupFile(path);
    if (k.hasLines)
        k.lines = *lines;
    else
        k.lines.clear();
    if (own)
        lastWrite_[path] = stamp;
    else
        lastWrite_.erase(path);
    if (lines && path == Alias()) names_ = *lines;
    if (!lines || state_.empty() || path.compare(0, dir_.size(), dir_) != 0) return;
    // Every version of the names this machine knew, its own among them.
    if (path == Alias()) keepNames(*lines);
    // The base of a merge is the last version that came from outside: this
    // machine's own saves are the changes a merge applies to it.
    if (own) return;
    auto& kept = baseStamp_[path];
    if (!(kept == stamp) || !stamp.exists) {
        keepBase(nameOf(path), *lines);
        kept = stamp;
    }
}

AnsiString DataFolder::groupNameOf(const AnsiString& path) const {
    if (!synced_) return {};
    // The names as ALIAS holds them now: another computer may have
    // renumbered the files since this machine last read them.
    std::vector<AnsiString> now = names_;
    try {
        if (platform::StampOf(Alias()).exists)
            now = platform::SplitLines(platform::ReadRegularFile(resolve(Alias()), 1 << 24).bytes);
    } catch (const EFileError&) {
    }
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
        if (groupNumber(name) == 0 || dir_ + name == preferred || dir_ + name == besides) continue;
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
    char* real = ::realpath(dir.c_str(), nullptr);
    if (!real) return false;
    QDir d(QFile::decodeName(real));
    std::free(real);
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
    baseStamp_.clear();
    if (!state_.empty()) QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(state_)));
}

AnsiString DataFolder::StateFolderFor(const AnsiString& dir) {
    QByteArray root = qgetenv("XDG_STATE_HOME");
    if (root.isEmpty() || !QDir::isAbsolutePath(QFile::decodeName(root))) root = qgetenv("HOME") + "/.local/state";
    char* real = ::realpath(dir.c_str(), nullptr);
    const QByteArray path = real ? QByteArray(real) : QByteArray::fromStdString(dir);
    std::free(real);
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

void DataFolder::keepBase(const AnsiString& name, const std::vector<AnsiString>& lines) {
    try {
        platform::ReplaceWholeFile(state_ + name, platform::JoinLines(lines));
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
            std::rename((file + "." + platform::IntToStr(age - 1)).c_str(),
                        (file + "." + platform::IntToStr(age)).c_str());
        std::rename(file.c_str(), (file + ".1").c_str());
    }
    try {
        platform::ReplaceWholeFile(file, platform::JoinLines(lines));
    } catch (const EFileError&) {
    }
}

void DataFolder::moveBase(const AnsiString& from, const AnsiString& to) {
    if (state_.empty()) return;
    if (to.empty())
        ::unlink((state_ + from).c_str());
    else
        ::rename((state_ + from).c_str(), (state_ + to).c_str());
}

void DataFolder::tell(const AnsiString& key, const AnsiString& message) {
    if (told_.insert(key).second && Notify) Notify(message);
}

std::vector<AnsiString> DataFolder::readLines(const AnsiString& path, platform::FileStamp& stamp, bool notify) {
    const AnsiString file = resolve(path);
    platform::FileContent content = platform::ReadRegularFile(file, limit_);
    stamp = content.stamp;
    // A NUL (the file damaged by another program) ends what a list reads;
    // the lines after it would be gone with the next save, so the file is
    // kept as it is beside it first.
    if (content.bytes.find('\0') != std::string::npos) KeepDamagedFile(path, content.bytes);
    if (!content.whole) {
        // Only whole lines of the part read.
        const auto end = content.bytes.find_last_of("\r\n");
        content.bytes.resize(end == std::string::npos ? 0 : end + 1);
        const bool first = tooLarge_.insert(path).second;
        if (notify && first && Notify)
            Notify(platform::Cp1250("Súbor ") + nameOf(path) + platform::Cp1250(" je väčší ako ") + megabytes(limit_) +
                   platform::Cp1250(" MB. Ukazuje sa len jeho začiatok a nič sa doň nezapíše."));
    } else {
        tooLarge_.erase(path);
    }
    return platform::SplitLines(content.bytes);
}

std::vector<AnsiString> DataFolder::LoadLines(const AnsiString& path, bool keep) {
    // Stamped before reading where it is missing: a file another program
    // makes meanwhile is a change too.
    const platform::FileStamp before = platform::StampOf(path);
    if (!before.exists) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) resolve(path); // a link to nothing: said as such
        if (keep) {
            const std::vector<AnsiString> none;
            remember(path, before, &none, false);
        }
        tooLarge_.erase(path);
        return {};
    }
    platform::FileStamp stamp;
    std::vector<AnsiString> lines = readLines(path, stamp, true);
    // A version this machine wrote itself is no news from outside.
    const auto written = lastWrite_.find(path);
    const bool own = written != lastWrite_.end() && written->second == stamp;
    if (keep) remember(path, stamp, &lines, own);
    if (keep && !own && isGroupFile(path) && !tooLarge_.count(path)) reconcile(path, lines);
    return lines;
}

bool DataFolder::ChangedElsewhere(const AnsiString& path) const {
    const auto it = known_.find(path);
    return it != known_.end() && platform::StampOf(path) != it->second.stamp;
}

std::optional<std::vector<AnsiString>> DataFolder::SaveLines(const AnsiString& path,
                                                             const std::vector<AnsiString>& lines) {
    if (tooLarge_.count(path))
        throw EFileError(platform::Cp1250("Súbor ") + nameOf(path) + platform::Cp1250(" je väčší ako ") +
                         megabytes(limit_) + platform::Cp1250(" MB a otvoril sa len na čítanie. Zmena sa neuložila."));
    std::optional<std::vector<AnsiString>> merged;
    const std::vector<AnsiString>* toWrite = &lines;
    // What this change was made on, the base of every merge below; and what
    // is known now, put back should the write fail.
    const auto found = known_.find(path);
    const std::optional<Known> before = found == known_.end() ? std::nullopt : std::optional<Known>(found->second);
    const bool mergeable = before && before->hasLines && isGroupFile(path);
    try {
        // Another program's save can come at any moment: before the write
        // and in the moment before the rename. A group file then gets this
        // change applied to it as it is; a few such rounds at most.
        for (int round = 0;; ++round) {
            const bool changed = before && platform::StampOf(path) != known_[path].stamp;
            if (changed && mergeable) {
                platform::FileStamp now = platform::StampOf(path);
                const std::vector<AnsiString> theirs =
                    now.exists ? readLines(path, now, false) : std::vector<AnsiString>{};
                merged = MergeLines(before->lines, lines, theirs);
                toWrite = &*merged;
                known_[path].stamp = now;
            }
            const AnsiString file = resolve(path);
            const platform::FileStamp expected = before ? known_[path].stamp : platform::FileStamp{};
            try {
                platform::ReplaceWholeFile(file, platform::JoinLines(*toWrite),
                                           [&] { return !before || platform::StampOf(path) == expected; });
            } catch (const platform::EFileChanged&) {
                if (round < 4 && mergeable) continue;
                throw;
            }
            remember(path, platform::StampOf(path), toWrite, !merged);
            if (isGroupFile(path))
                notePending(path, before && before->hasLines ? before->lines : std::vector<AnsiString>{}, lines);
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
            Notify(platform::Cp1250("Súbor ") + nameOf(path) +
                   platform::Cp1250(" je poškodený: obsahuje znak NUL a riadky za ním sa nenačítajú. "
                                    "Celý súbor je uschovaný ako ") +
                   nameOf(copy) + ".");
        return;
    }
    throw EFileError(platform::Cp1250("Kópiu poškodeného súboru ") + nameOf(path) +
                     platform::Cp1250(" sa nepodarilo uschovať: záložných kópií je už 100."));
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
    // A file no name this machine knew stood for: a leftover that the next
    // new group of that number takes over, as it always did.
    if (target < 0) return false;
    platform::FileStamp stamp;
    const std::vector<AnsiString> theirs = readLines(dir_ + orphan, stamp, false);
    // The group it shares its lines with, where that is another than the
    // names say.
    const AnsiString targetFile = groupHolding(theirs, GroupFile(target), dir_ + orphan);
    const std::vector<AnsiString> ours =
        platform::StampOf(targetFile).exists ? readLines(targetFile, stamp, false) : std::vector<AnsiString>{};
    // The group's file must already stand where the names say: while the
    // engine is still bringing another computer's renumbering, the target
    // still holds what this machine last saw there under another name.
    const auto targetBase = base(nameOf(targetFile));
    const auto orphanBase = base(orphan);
    if (targetBase && *targetBase == ours && !(orphanBase && *orphanBase == ours)) return false;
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
            if (groupNumber(*original) > 0) {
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
    if (!pending_.empty() && !names_.empty()) {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (!pending_.count(names_[i])) continue;
            const AnsiString file = GroupFile(static_cast<int>(i));
            const platform::FileStamp now = platform::StampOf(file);
            const auto written = lastWrite_.find(file);
            if (written != lastWrite_.end() && written->second == now) continue;
            try {
                platform::FileStamp stamp;
                std::vector<AnsiString> lines = now.exists ? readLines(file, stamp, false) : std::vector<AnsiString>{};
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
    std::vector<AnsiString> groupNames;
    try {
        platform::FileStamp stamp;
        if (platform::StampOf(Alias()).exists) groupNames = readLines(Alias(), stamp, false);
    } catch (const EFileError&) {
        return changes;
    }
    if (groupNames.empty()) return changes;
    for (const AnsiString& name : names) {
        const int n = groupNumber(name);
        if (n <= static_cast<int>(groupNames.size()) || !platform::FileExists(dir_ + name)) continue;
        try {
            mergeOrphan(n, groupNames, changes);
        } catch (const EFileError& e) {
            tell(name, e.Message());
        }
    }
    return changes;
}

void DataFolder::RecoverInterruptedWork() {
    for (const AnsiString& name : platform::FileNamesIn(dir_))
        if (IsLeftoverOfSave(name)) platform::DeleteFile(dir_ + name);

    const AnsiString journalFile = dir_ + groups::JournalName;
    struct stat st {};
    if (::lstat(journalFile.c_str(), &st) != 0) return;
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
    const auto inodeAt = [&](const AnsiString& name) {
        struct stat file {};
        return ::lstat((dir_ + name).c_str(), &file) == 0 ? static_cast<unsigned long long>(file.st_ino) : 0ULL;
    };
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
        struct stat st {};
        const AnsiString f = GroupFile(i);
        if (::lstat(f.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode))
            throw EFileError(platform::Cp1250("Súbor ") + nameOf(f) +
                             platform::Cp1250(" nie je obyčajný súbor; skupiny sa nezmazali."));
        existing.insert(i + 1);
        inodes[i + 1] = static_cast<unsigned long long>(st.st_ino);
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
        const AnsiString from = nameOf(GroupFile(m.from - 1));
        const AnsiString to = m.to == 0 ? nextAside() : nameOf(GroupFile(m.to - 1));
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
    remember(Alias(), platform::StampOf(Alias()), &newNames, true);
    // The group files moved: what was known of them is no longer theirs.
    for (auto it = known_.begin(); it != known_.end();) it = it->first == Alias() ? std::next(it) : known_.erase(it);
    tooLarge_.clear();
}

} // namespace storage
