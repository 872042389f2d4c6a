#include "platform/pictures.h"

#include <QDirIterator>
#include <QImage>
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

} // namespace

void DecodePicturesAside() {
    Aside& a = aside();
    if (a.started) return;
    a.started = true;
    a.decoding = std::thread([&a] {
        QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.xpm")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            a.images.emplace(path.toStdString(), QImage(path));
        }
    });
}

QPixmap Picture(const char* resource) {
    Aside& a = aside();
    if (a.decoding.joinable()) a.decoding.join();
    if (const auto it = a.images.find(resource); it != a.images.end() && !it->second.isNull())
        return QPixmap::fromImage(it->second);
    return QPixmap(QString::fromLatin1(resource));
}

} // namespace platform
