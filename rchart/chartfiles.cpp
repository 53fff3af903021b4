/*
 * Writes bytes, PNG or SVG to a path, choosing by the kind of target between a temporary file that
 * is renamed and writing in place. The single-file functions hand save() a callback that fills the
 * opened device and explains its own failure. saveAll works in three passes over its list: fill
 * temporary files, write devices and pipes, then commit. The byte functions encode into memory,
 * giving data that a PendingFile can hold.
 */
#include "rchart/chartfiles.h"

#include "rchart/chartexport.h"
#include "rchart/rchart.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <QSaveFile>

#include <filesystem>
#include <memory>
#include <vector>

namespace chartfiles {

bool replacedSafely(const QString& path)
{
    // With an error code passed in, a failed query comes back as a status instead of an exception;
    // a path not found therefore counts as replaceable.
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(path.toStdString()), error);
    return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status) ||
           std::filesystem::is_directory(status);
}

namespace {

// A device or a named pipe written in place, every byte checked: its reader
// sees the bytes as they come, and a write that fails says why.
std::optional<QString> writeDirectly(const QString& path,
                                     const std::function<bool(QIODevice&, QString&)>& write)
{
    QFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // The device's error is tested even when the callback reports success, and the callback's own
    // reason is preferred over the device's.
    if (!write(file, reason) || file.error() != QFileDevice::NoError)
        return reason.isEmpty() ? file.errorString() : reason;
    // Closing can itself fail, so the error is read once more afterwards.
    file.close();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return std::nullopt;
}

} // namespace

std::optional<QString> save(const QString& path,
                            const std::function<bool(QIODevice& file, QString& reason)>& write)
{
    if (!replacedSafely(path))
        return writeDirectly(path, write);
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = file.errorString();
    } else if (!write(file, reason) || file.error() != QFileDevice::NoError) {
        // The reason is taken before cancelWriting, which puts an error of its own on the file.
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
        // A short write counts as a failure, not just a result of -1.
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
        // writeSvg answers only true or false, so the reason is a fixed sentence.
        reason = QStringLiteral("The SVG picture could not be written.");
        return false;
    });
}

std::optional<Failure> saveAll(std::span<const PendingFile> files)
{
    // Holds one filled, uncommitted file for each replaceable target, in the order of the list;
    // QSaveFile cannot be moved, hence the pointers.
    std::vector<std::unique_ptr<QSaveFile>> open;
    const auto cancel = [&open] {
        for (const auto& written : open)
            written->cancelWriting();
    };
    for (const PendingFile& pending : files) {
        if (!replacedSafely(pending.path))
            continue;
        auto file = std::make_unique<QSaveFile>(pending.path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            file->write(pending.bytes) != pending.bytes.size()) {
            const QString reason = file->errorString();
            cancel();
            return Failure{pending.path, reason};
        }
        open.push_back(std::move(file));
    }
    // The files to be replaced are complete; the devices and pipes, which
    // cannot be taken back, are written now, and a failure there still
    // leaves every file as it was.
    for (const PendingFile& pending : files) {
        if (replacedSafely(pending.path))
            continue;
        // saveBytes goes through save(), which picks the in-place route for this path.
        if (const auto reason =
                saveBytes(pending.path, pending.bytes.constData(), pending.bytes.size())) {
            cancel();
            return Failure{pending.path, *reason};
        }
    }
    // Only a commit (a rename) is left to fail.
    std::size_t committed = 0;
    for (const PendingFile& pending : files) {
        if (!replacedSafely(pending.path))
            continue;
        // The index advances only for replaceable targets: with a file, a pipe and a file listed,
        // the third entry is open[1].
        QSaveFile& file = *open[committed++];
        // After a failed commit, files committed earlier stay replaced and the later ones are
        // discarded when open is destroyed.
        if (!file.commit())
            return Failure{pending.path, file.errorString()};
    }
    return std::nullopt;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding gives an empty array, never the part already written to the buffer.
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
