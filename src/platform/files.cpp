#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {
namespace {

QString qpath(const AnsiString& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

AnsiString shown(const AnsiString& path) { return FromQtLossy(qpath(path)); }

[[noreturn]] void fail(const char* what, const AnsiString& path, const QString& reason) {
    throw EFileError(AnsiString(what) + " \"" + shown(path) + "\". " + FromQtLossy(reason));
}

} // namespace

std::string ReadWholeFile(const AnsiString& path) {
    QFile f(qpath(path));
    if (!f.open(QIODevice::ReadOnly)) fail("Cannot open file", path, f.errorString());
    std::string data;
    const qint64 size = f.size();
    if (size > 0) data.reserve(static_cast<size_t>(size));
    char buf[1 << 16];
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0) fail("Cannot read file", path, f.errorString());
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

void ReplaceWholeFile(const AnsiString& path, std::string_view bytes) {
    QSaveFile f(qpath(path));
    if (!f.open(QIODevice::WriteOnly)) fail("Cannot create file", path, f.errorString());
    // Check every step: a short write on a full disk can otherwise still be
    // committed as if it had succeeded.
    const qint64 want = static_cast<qint64>(bytes.size());
    const qint64 wrote = want ? f.write(bytes.data(), want) : 0;
    if (wrote != want || !f.flush()) {
        const QString reason = f.errorString();
        f.cancelWriting();
        f.commit();
        fail("Cannot write file", path, reason);
    }
    if (!f.commit()) fail("Cannot write file", path, f.errorString());
}

bool FileExists(const AnsiString& path) { return QFileInfo::exists(qpath(path)); }

bool CreateDirectory(const AnsiString& path) { return QDir().mkdir(qpath(path)); }

bool DeleteFile(const AnsiString& path) { return QFile::remove(qpath(path)); }

bool RenameFile(const AnsiString& from, const AnsiString& to) {
    // Like the C library's rename on the system the program was made for:
    // an existing target makes the rename fail.
    return QFile::rename(qpath(from), qpath(to));
}

AnsiString GetCurrentDir() { return QFile::encodeName(QDir::currentPath()).toStdString(); }

bool SetCurrentDir(const AnsiString& dir) { return QDir::setCurrent(qpath(dir)); }

} // namespace platform

bool TWorkFile::CanOpenForReading(const AnsiString& path) const {
    QFile f(platform::qpath(path));
    const bool ok = f.open(QIODevice::ReadOnly);
    f.close();
    return ok;
}

bool TWorkFile::CreateEmpty(const AnsiString& path) const {
    QFile f(platform::qpath(path));
    const bool ok = f.open(QIODevice::Append);
    f.close();
    return ok;
}

bool TWorkFile::WriteText(const AnsiString& path, const AnsiString& text) const {
    try {
        platform::ReplaceWholeFile(path, text);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}
