#include "viewer/sheet_run.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "png/png_encoder.h"
#include "sheet/sheet_page.h"
#include "snapshot/snapshot_writer.h"
#include "viewer/batch_cells.h"
#include "viewer/board_sheet.h"
#include "viewer/batch_run.h"
#include "viewer/report.h"
#include "viewer/sheet_display.h"
#include "viewer/sheet_name.h"
#include "viewer/show_run.h"

namespace planeview {

namespace {

// The stem --save gives the pages: sheet.png, sheet-2.png, ...
constexpr char saved_sheet_name[] = "sheet";

std::string counted_pages(int n) { return std::to_string(n) + (n == 1 ? " sheet page" : " sheet pages"); }

// A page's PNG, or the failure to encode it.
struct encoded_page {
    bool encoded = false;
    std::vector<std::uint8_t> png;
};

encoded_page encode_page(const sheet_page& page)
{
    png_encoder encoder;
    png_description image;
    image.width = sheet_page::width;
    image.height = sheet_page::height;
    image.colour = png_colour::rgb;
    encoded_page out;
    out.encoded = encoder.encode(page.pixels(), image, out.png);
    return out;
}

// Lays the cells out a page at a time. A full page is encoded on a thread of its own, up to encoders at
// once, while the next one fills, and the pages are written in order: memory holds those pages.
class sheet_writer final : public batch_cell_sink {
public:
    // To output (pages output, output-2, ...), or through snapshots into their directory.
    sheet_writer(palette colours, std::string output, snapshot_writer* snapshots, int encoders) :
        colours_(colours), output_(std::move(output)), snapshots_(snapshots),
        encoders_(static_cast<std::size_t>(std::clamp(encoders, 1, most_encoders)))
    {
    }

    ~sheet_writer() override
    {
        // Pages still being encoded when the run ended early: waited for, not written.
        for (std::future<encoded_page>& page : in_flight_)
            if (page.valid())
                page.wait();
    }

    sheet_writer(const sheet_writer&) = delete;
    sheet_writer& operator=(const sheet_writer&) = delete;

    palette colours() const override { return colours_; }

    bool add(const char* name, const batch_cell& cell) override
    {
        const std::string shown = sheet_name(name, cell_text_columns);
        page_->place(placed_++, cell.tile_named(shown));
        return placed_ < sheet_page::tiles || end_page();
    }

    bool finish() override
    {
        bool all_written = true;
        if (placed_ > 0 || ended_ == 0)
            all_written = end_page();
        while (!in_flight_.empty())
            all_written = write_oldest() && all_written;
        return all_written;
    }

    std::string written() const override
    {
        std::string line = counted_pages(written_);
        if (unwritten_ > 0)
            line += " written, " + std::to_string(unwritten_) + " not";
        if (snapshots_)
            return line + " in " + snapshots_->directory();
        if (written_ == 0)
            return line;
        return line + ": " + first_ + (last_ != first_ ? " to " + last_ : "");
    }

private:
    static constexpr int most_encoders = 4;

    // Hands the full page to an encoder and starts the next; writes the oldest page when encoders are
    // all busy. False when a page written now failed.
    bool end_page()
    {
        auto page = std::make_unique<sheet_page>();
        page.swap(page_);
        placed_ = 0;
        ++ended_;
        const auto encode = [full = std::shared_ptr<const sheet_page>(std::move(page))] { return encode_page(*full); };
        try {
            in_flight_.push_back(std::async(std::launch::async, encode));
        } catch (const std::system_error&) {
            in_flight_.push_back(std::async(std::launch::deferred, encode));  // no thread: encoded when written
        }
        return in_flight_.size() < encoders_ || write_oldest();
    }

    bool write_oldest()
    {
        const encoded_page page = in_flight_.front().get();
        in_flight_.pop_front();
        ++pages_;
        std::string error;
        bool saved = false;
        std::string target;
        if (!page.encoded) {
            error = "the PNG encoder failed";
        } else if (snapshots_) {
            saved = snapshots_->save_encoded(saved_sheet_name, page.png, error);
        } else {
            target = sheet_page_name(output_, pages_);
            saved = replace_file(target, page.png, error);
        }
        if (!saved) {
            report("cannot write sheet page " + std::to_string(pages_) + ": " + error);
            ++unwritten_;
            return false;
        }
        if (written_++ == 0)
            first_ = target;
        last_ = target;
        return true;
    }

    palette colours_;
    std::string output_;
    snapshot_writer* snapshots_;
    std::size_t encoders_;
    std::unique_ptr<sheet_page> page_ = std::make_unique<sheet_page>();
    int placed_ = 0;  // cells on the page being filled
    int ended_ = 0;   // pages filled and handed on
    int pages_ = 0;   // pages written or failed, in order
    int written_ = 0;
    int unwritten_ = 0;
    std::string first_;
    std::string last_;
    std::deque<std::future<encoded_page>> in_flight_;
};

} // namespace

std::string sheet_page_name(const std::string& file, int page)
{
    if (page <= 1)
        return file;
    const std::string number = std::string(1, '-').append(std::to_string(page));
    const std::size_t slash = file.find_last_of('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    constexpr std::size_t extension = 4;  // ".png"
    if (file.size() >= base + extension + 1) {
        std::string tail = file.substr(file.size() - extension);
        for (char& c : tail)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == ".png") {
            std::string name = file;
            name.insert(file.size() - extension, number);
            return name;
        }
    }
    return file + number;
}

exit_status run_sheet_of(const viewer_options& options, const command_names& files)
{
    const std::vector<char*>& names = files.names;
    if (options.output_file.empty() && options.save_directory.empty()) {
        std::string error;
        const display_entry* chosen = nullptr;
        display_options asked = options.display;
        asked.lost = end_for_lost_display;
        std::unique_ptr<display> screen =
            make_display(asked, gather_host_facts(files.reads_standard_input), error, &chosen);
        if (!screen) {
            report(error);
            return exit_status::failure;
        }
        if (screen->sheet_board()) {
            board_sheet sheet(std::move(screen), options.display.colours, options.inputs);
            return run_batch_of(options, names, nullptr, &sheet);
        }
        if (!screen->sheet_rows()) {
            report(chosen->shows_pictures
                       ? std::string("the ") + chosen->name + " display has no sheet yet: --sheet --output=FILE "
                                                              "writes the sheet as PNG pages"
                       : std::string("--sheet has no display to show the sheet on: --output=FILE or --save=DIR "
                                     "writes it as PNG pages"));
            return exit_status::usage;
        }
        display_sheet sheet(std::move(screen), options.display.colours);
        return run_batch_of(options, names, nullptr, &sheet);
    }
    std::optional<snapshot_writer> snapshots;
    if (!options.save_directory.empty())
        snapshots.emplace(options.save_directory, options.display.colours,
                          snapshot_options{png_shape::screen, options.replace});
    // As many pages encoded at once as pictures drawn, by default one for each processor.
    const int encoders = options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
    sheet_writer sheet(options.display.colours, options.output_file, snapshots ? &*snapshots : nullptr, encoders);
    return run_batch_of(options, names, nullptr, &sheet);
}

} // namespace planeview
