#include "rchart/chartfiles.h"

#include "rchart/chartexport.h"
#include "rchart/rchart.h"

#include <QBuffer>
#include <QImageWriter>

#include <QSaveFile>

#include <memory>
#include <vector>

namespace chartfiles {

std::optional<QString> save(const QString& path,
                            const std::function<bool(QIODevice& file, QString& reason)>& write)
{
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = file.errorString();
    } else if (!write(file, reason) || file.error() != QFileDevice::NoError) {
        if (reason.isEmpty())
            reason = file.errorString();
        file.cancelWriting();
    } else if (!file.commit()) {
        reason = file.errorString();
    } else {
        return std::nullopt;
    }
    return reason;
}

std::optional<QString> saveBytes(const QString& path, const char* data, qint64 size)
{
    return save(path, [&](QIODevice& file, QString& reason) {
        if (file.write(data, size) == size)
            return true;
        reason = file.errorString();
        return false;
    });
}

std::optional<QString> savePng(const QString& path, const QImage& image)
{
    return save(path, [&](QIODevice& file, QString& reason) {
        QImageWriter writer(&file, "png");
        if (writer.write(image))
            return true;
        reason = writer.errorString();
        return false;
    });
}

std::optional<QString> saveSvg(const QString& path, TRChart& chart)
{
    return save(path, [&](QIODevice& file, QString& reason) {
        if (chartexport::writeSvg(chart, file, chart.Caption()))
            return true;
        reason = QStringLiteral("The SVG picture could not be written.");
        return false;
    });
}

std::optional<Failure> saveAll(std::span<const PendingFile> files)
{
    std::vector<std::unique_ptr<QSaveFile>> open;
    for (const PendingFile& pending : files) {
        auto file = std::make_unique<QSaveFile>(pending.path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            file->write(pending.bytes) != pending.bytes.size()) {
            const QString reason = file->errorString();
            for (const auto& written : open)
                written->cancelWriting();
            return Failure{pending.path, reason};
        }
        open.push_back(std::move(file));
    }
    // Every file is complete; only a commit (a rename) is left to fail.
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (!open[i]->commit())
            return Failure{files[i].path, open[i]->errorString()};
    }
    return std::nullopt;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        return {};
    return bytes;
}

QByteArray svgBytes(TRChart& chart)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!chartexport::writeSvg(chart, buffer, chart.Caption()))
        return {};
    return bytes;
}

} // namespace chartfiles
