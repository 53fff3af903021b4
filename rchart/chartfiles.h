// Saving a chart's picture and data to files so that a failure leaves what
// was there before: the bytes go to a temporary file beside the target, which
// replaces the target only when every byte has been written. Shared by the
// window's export and the command line, so both save the same way.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <span>

class QIODevice;
class QImage;
class TRChart;

namespace chartfiles {

// Whether path is saved by writing beside it and renaming: a regular file (a
// symbolic link is followed to the file it names), a path not there yet, or a
// folder (which then fails with its own reason). A device or a named pipe is
// written in place instead: a rename would put a regular file where it was.
bool replacedSafely(const QString& path);

// write(file, reason) fills the opened file and returns false, with a reason
// for the user, when it fails. Answers nothing on success, else why the file
// could not be saved; a file replaced safely is then unchanged. Unbuffered,
// so a failed write (a full disk) is seen by the write that failed: image
// writers ignore what their device returns, and a failed flush on commit
// would not stop the temporary file from replacing the old one.
std::optional<QString> save(const QString& path,
                            const std::function<bool(QIODevice& file, QString& reason)>& write);

// save() for bytes already in memory (the CSV text).
std::optional<QString> saveBytes(const QString& path, const char* data, qint64 size);
// The image as PNG.
std::optional<QString> savePng(const QString& path, const QImage& image);
// The chart's vector picture as SVG, titled with its caption.
std::optional<QString> saveSvg(const QString& path, TRChart& chart);

// Several files saved together: no file is replaced unless every target
// could be written in full (devices and pipes are written after the files
// are ready, before any is replaced). Answers the path that failed and why.
struct PendingFile
{
    QString path;
    QByteArray bytes;
};
struct Failure
{
    QString path;
    QString reason;
};
std::optional<Failure> saveAll(std::span<const PendingFile> files);

// The image as PNG bytes, and the chart's vector picture as SVG bytes; empty
// when the picture cannot be encoded.
QByteArray pngBytes(const QImage& image);
QByteArray svgBytes(TRChart& chart);

} // namespace chartfiles
