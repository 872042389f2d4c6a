#include "platform/pictures.h"

#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <map>
#include <string>
#include <thread>

namespace platform {
namespace {

struct Aside {
    std::thread decoding;
    bool started = false;
    std::map<std::string, QImage> images; // by resource path
    ~Aside() {
        if (decoding.joinable()) decoding.join();
    }
};

Aside& aside() {
    static Aside a;
    return a;
}

// Every picture is XPM, which Qt reads itself: told so, the reader asks no
// image format plugin (asked to guess, it loads every one installed, to
// ask each whether it reads "xpm").
QImage decode(const QString& path) {
    QImageReader reader(path, "xpm");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

void DecodePicturesAside() {
    Aside& a = aside();
    if (a.started) return;
    a.started = true;
    a.decoding = std::thread([&a] {
        QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.xpm")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            a.images.emplace(path.toStdString(), decode(path));
        }
    });
}

QPixmap Picture(const char* resource) {
    Aside& a = aside();
    if (a.decoding.joinable()) a.decoding.join();
    if (const auto it = a.images.find(resource); it != a.images.end() && !it->second.isNull())
        return QPixmap::fromImage(it->second);
    return QPixmap::fromImage(decode(QString::fromLatin1(resource)));
}

} // namespace platform
