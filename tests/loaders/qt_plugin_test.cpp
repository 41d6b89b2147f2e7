// The Qt image plugin as Qt's programs meet it: QImageReader finds it in QT_PLUGIN_PATH (the build's
// plugin folder) by format, by the .vis name and by content; its picture is the one planeview --tall
// saves of the same file; the size is known before decoding; a pipe and a process, whose bytes peeking
// must not lose, give the same picture; bad files are refused with the reason; a long tail of bytes is
// neither kept nor, once the picture is whole, read.
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "tests/support/run_program.h"

namespace {

using testing_support::read_file;
using testing_support::run_program;
using testing_support::temp_dir;
using testing_support::write_file;

constexpr int width = 640;
constexpr int height = 450;

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string sample(const std::string& name) { return read_file(std::string(SAMPLES_DIR "/") + name); }

// The rows of an image as 8-bit grays, row after row without padding.
std::vector<std::uint8_t> grays(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < gray.height(); ++y)
        pixels.insert(pixels.end(), gray.constScanLine(y), gray.constScanLine(y) + gray.width());
    return pixels;
}

// The grays of planeview --tall's snapshot of bytes, saved under the name stem.vis; a short file ends the
// run with status 1 and its message, the snapshot saved all the same.
std::vector<std::uint8_t> tall_snapshot(const temp_dir& dir, const std::string& stem, const std::string& bytes,
                                        int status = 0)
{
    write_file(dir / (stem + ".vis"), bytes);
    const auto r = run_program({PLANEVIEW_PATH, "--display=none", "--tall", "--save=" + (dir / "shots"),
                                dir / (stem + ".vis")});
    EXPECT_EQ(status, r.status) << r.err;
    const QImage shot(q(dir / ("shots/" + stem + ".png")));
    EXPECT_EQ(QSize(width, height), shot.size()) << stem;
    return grays(shot);
}

// What the plugin logs while it reads, and QImageReader's error.
struct read_outcome {
    bool read = false;
    QImage image;
    QImageReader::ImageReaderError error = QImageReader::UnknownError;
    QString error_string;
    std::string logged;
};

std::string* log_sink = nullptr;
void keep_message(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (log_sink != nullptr && context.category != nullptr && std::strcmp(context.category, "planeview.vis") == 0)
        *log_sink += message.toStdString() + "\n";
}

read_outcome read_with(QImageReader& reader)
{
    read_outcome out;
    log_sink = &out.logged;
    const QtMessageHandler before = qInstallMessageHandler(keep_message);
    out.read = reader.read(&out.image);
    qInstallMessageHandler(before);
    log_sink = nullptr;
    out.error = reader.error();
    out.error_string = reader.errorString();
    return out;
}

read_outcome read_bytes(const std::string& bytes, const char* format)
{
    QByteArray data(bytes.data(), static_cast<int>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return read_with(reader);
}

std::string cut_camera()
{
    const std::string file = sample("camera-runs.vis");
    return file.substr(0, file.size() / 3);
}

TEST(qt_plugin, is_found_in_the_plugin_path_with_its_format_and_media_type)
{
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("vis"))
        << "QT_PLUGIN_PATH=" << qgetenv("QT_PLUGIN_PATH").toStdString();
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-vistrel"));
}

TEST(qt_plugin, reads_by_format_name_and_content_the_picture_that_planeview_saves)
{
    temp_dir dir;
    const struct {
        const char* stem;
        std::string bytes;
        int planeview_status;
    } files[] = {
        {"camera", sample("camera.vis"), 0},
        {"runs", sample("camera-runs.vis"), 0},
        {"astronaut", sample("astronaut.vis"), 0},
        // Cut within the picture: the whole rows, the rest as planeview leaves it.
        {"cut", cut_camera(), 1},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.stem);
        const auto expected = tall_snapshot(dir, file.stem, file.bytes, file.planeview_status);
        ASSERT_EQ(std::size_t{width} * height, expected.size());

        const read_outcome by_format = read_bytes(file.bytes, "vis");
        ASSERT_TRUE(by_format.read) << by_format.error_string.toStdString() << by_format.logged;
        EXPECT_EQ(QImage::Format_Grayscale8, by_format.image.format());
        EXPECT_EQ(expected, grays(by_format.image));

        QImageReader by_name(q(dir / (std::string(file.stem) + ".vis")));
        const read_outcome named = read_with(by_name);
        ASSERT_TRUE(named.read) << named.error_string.toStdString();
        EXPECT_EQ(expected, grays(named.image));

        // Without the name or a format: found by the first bytes.
        write_file(dir / file.stem, file.bytes);
        QImageReader by_content(q(dir / file.stem));
        EXPECT_EQ("vis", by_content.format());
        const read_outcome content = read_with(by_content);
        ASSERT_TRUE(content.read) << content.error_string.toStdString();
        EXPECT_EQ(expected, grays(content.image));
        EXPECT_EQ("", content.logged);
    }
}

TEST(qt_plugin, tells_the_size_without_reading_the_picture)
{
    // The signature alone is enough: no row is decoded for the size.
    for (const std::string& bytes : {sample("camera.vis"), std::string("@@")}) {
        QByteArray data(bytes.data(), static_cast<int>(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "vis");
        EXPECT_EQ(QSize(width, height), reader.size()) << bytes.size();
        EXPECT_EQ(QImage::Format_Grayscale8, reader.imageFormat());
        EXPECT_EQ(0, buffer.pos()) << "the size consumed bytes";
    }
    QByteArray other("\x01\x02\x03");
    QBuffer buffer(&other);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "vis");
    EXPECT_FALSE(reader.size().isValid());
}

TEST(qt_plugin, reads_from_a_pipe_and_a_process_without_losing_the_peeked_bytes)
{
    temp_dir dir;
    const std::string file = sample("camera-runs.vis");
    const auto expected = tall_snapshot(dir, "camera", file);

    // A pipe that gives the signature's bytes one at a time, then the rest: the reader peeks at them
    // before the picture's read.
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    std::thread writer([&] {
        for (std::size_t at = 0; at < file.size();) {
            const std::size_t piece = at < 2 ? 1 : file.size() - at;
            const ssize_t n = write(ends[1], file.data() + at, piece);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        close(ends[1]);
    });
    QFile pipe_end;
    ASSERT_TRUE(pipe_end.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QImageReader from_pipe(&pipe_end);
    const read_outcome piped = read_with(from_pipe);
    writer.join();
    ASSERT_TRUE(piped.read) << piped.error_string.toStdString() << piped.logged;
    EXPECT_EQ(expected, grays(piped.image));

    // A process's output, read as it comes.
    QProcess cat;
    cat.start("cat", {q(dir / "camera.vis")}, QIODevice::ReadOnly);
    if (!cat.waitForStarted(10000))
        GTEST_SKIP() << "cat does not start: " << cat.errorString().toStdString();
    QImageReader from_process(&cat);
    const read_outcome processed = read_with(from_process);
    ASSERT_TRUE(processed.read) << processed.error_string.toStdString() << processed.logged;
    EXPECT_EQ(expected, grays(processed.image));
    cat.waitForFinished(10000);
}

TEST(qt_plugin, refuses_bad_files_and_says_why)
{
    const std::string no_row = "the stream file ends before its first whole row";
    const struct {
        const char* what;
        std::string bytes;
        QImageReader::ImageReaderError error;
        std::string logged;
    } cases[] = {
        {"empty", "", QImageReader::UnsupportedFormatError, ""},
        {"one byte", "@", QImageReader::UnsupportedFormatError, ""},
        {"no signature", std::string("\x01\x02\x03", 3), QImageReader::UnsupportedFormatError, ""},
        {"a marker after the sample", std::string("\x01@", 2), QImageReader::UnsupportedFormatError, ""},
        {"signature and control bytes only", "@@" + std::string(100000, 'C'), QImageReader::InvalidDataError, no_row},
        {"less than a row", "@" + std::string(255, '\x20') + "A", QImageReader::InvalidDataError, no_row},
    };
    temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const read_outcome by_format = read_bytes(c.bytes, "vis");
        EXPECT_FALSE(by_format.read);
        EXPECT_EQ(c.error, by_format.error);
        EXPECT_EQ(c.error == QImageReader::UnsupportedFormatError ? "Unsupported image format"
                                                                  : "Unable to read image data",
                  by_format.error_string.toStdString());
        EXPECT_EQ(c.logged.empty() ? "" : c.logged + "\n", by_format.logged);

        write_file(dir / "bad.vis", c.bytes);
        QImageReader by_name(q(dir / "bad.vis"));
        const read_outcome named = read_with(by_name);
        EXPECT_FALSE(named.read);
        EXPECT_EQ(c.error, named.error);
    }
}

// A device of size bytes made on demand: head, then fill over and over; it counts what was read.
class generated_device final : public QIODevice {
public:
    generated_device(std::string head, char fill, qint64 size) : head_(std::move(head)), fill_(fill), size_(size) {}
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    qint64 largest_read = 0;

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 at = pos();
        const qint64 n = std::min(max, size_ - at);
        largest_read = std::max(largest_read, n);
        const qint64 from_head = std::clamp<qint64>(static_cast<qint64>(head_.size()) - at, 0, n);
        std::memcpy(data, head_.data() + std::min<qint64>(at, static_cast<qint64>(head_.size())),
                    static_cast<std::size_t>(from_head));
        std::memset(data + from_head, fill_, static_cast<std::size_t>(n - from_head));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::string head_;
    char fill_;
    qint64 size_;
};

long peak_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A gigabyte; an eighth of one under AddressSanitizer, whose unoptimised decoder takes 20 s for the
// whole: still four times the growth allowed below.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 control_bytes = qint64{1} << 27;
#else
constexpr qint64 control_bytes = qint64{1} << 30;
#endif

TEST(qt_plugin, a_gigabyte_of_control_bytes_costs_constant_memory_and_a_tail_is_not_read)
{
    const long before = peak_kib();
    generated_device controls("@@", 'C', control_bytes);
    controls.open(QIODevice::ReadOnly);
    QImageReader reader(&controls, "vis");
    const read_outcome out = read_with(reader);
    EXPECT_FALSE(out.read);
    EXPECT_EQ(control_bytes, controls.pos()) << "the whole file was not looked at";
    EXPECT_LE(controls.largest_read, 1 << 20);
    EXPECT_LT(peak_kib() - before, 32 * 1024) << "KiB more at the peak";

    // A whole picture, then as many bytes again: reading ends with the picture.
    const std::string picture = sample("camera.vis");
    generated_device longer(picture, '\x20', control_bytes);
    longer.open(QIODevice::ReadOnly);
    QImageReader long_reader(&longer, "vis");
    const read_outcome whole = read_with(long_reader);
    ASSERT_TRUE(whole.read) << whole.logged;
    EXPECT_LT(longer.pos(), static_cast<qint64>(picture.size()) + (1 << 20));
    EXPECT_EQ(grays(read_bytes(picture, "vis").image), grays(whole.image));
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
