/*
 * Checks the plane memory, its control register, pixel plotting and the frame read-back against
 * each other. Tests open the memory through the control port, change it with plot_pixel or direct
 * plane writes, then look at it in two ways: read() gives the processor's view of a plane,
 * shown_level the screen's view of a pixel. The two differ when a plane is hidden. The register
 * decides what a write or read does, so the order of port writes and memory accesses matters
 * throughout.
 */
#include <gtest/gtest.h>

#include <memory>

#include "machine/frame.h"
#include "machine/video_memory.h"
#include "tests/machine/shown_level.h"

namespace planeview {
namespace {

std::unique_ptr<video_memory> open_memory()
{
    auto memory = std::make_unique<video_memory>();
    // Memory starts locked, and this write opens it. It also counts as the first in
    // control_writes(), which the test of other ports relies on.
    memory->out_port(video_memory::control_port, video_memory::open_all_planes);
    return memory;
}

struct plot_case {
    int x, y, level;
    // Worked out by hand as y / 9 * 2048 + y % 9 * 128 + x / 8, with mask 0x80 >> x % 8. For (13,
    // 17): 17 = 1 * 9 + 8 gives 2048 + 8 * 128, 13 = 8 + 5 adds 1, and the mask is 0x80 >> 5 =
    // 0x04.
    std::uint16_t offset;
    std::uint8_t mask;
    bool set[3];  // expected bit in the planes at 0xC000, 0xD000, 0xE000
};

class plot_pixel_cases : public testing::TestWithParam<plot_case> {};

// The target bit starts opposite to what the plot must leave, the seven neighbours all set: the plot
// must flip the target bit in every plane and keep the rest.
TEST_P(plot_pixel_cases, touches_one_bit_in_each_plane)
{
    const plot_case c = GetParam();
    const auto others = static_cast<std::uint8_t>(~c.mask);
    auto memory = open_memory();
    // With mask 0x40 a plane whose bit must end up set starts at 0xBF and must become 0xFF; one
    // whose bit must end up clear goes from 0xFF to 0xBF. A plot that skipped a plane would fail
    // either way.
    for (int p = 0; p < 3; ++p)
        memory->write(p, c.offset, c.set[p] ? others : std::uint8_t{0xFF});
    plot_pixel(*memory, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
               static_cast<std::int16_t>(c.level));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(c.set[p] ? 0xFF : others, memory->read(p, c.offset)) << "plane " << p;
    EXPECT_EQ(c.level & 7, shown_level(*memory, c.x, c.y));
}

INSTANTIATE_TEST_SUITE_P(worked, plot_pixel_cases, testing::Values(
    plot_case{0, 0, 7, 0, 0x80, {true, true, true}},
    plot_case{0, 0, 0, 0, 0x80, {false, false, false}},
    plot_case{639, 224, 1, 24 * 2048 + 8 * 128 + 79, 0x01, {true, false, false}},
    plot_case{9, 9, 5, 2048 + 1, 0x40, {true, false, true}},
    plot_case{9, 9, 9, 2048 + 1, 0x40, {true, false, false}},   // bits above bit 2 ignored
    plot_case{13, 17, 2, 2048 + 8 * 128 + 1, 0x04, {false, true, false}}));

TEST(plot_pixel, outside_the_screen_changes_nothing_but_still_writes_the_port)
{
    // The first four points lie one step beyond each edge of the 640 by 225 screen; the last is
    // the largest 16-bit coordinate in both directions.
    const int outside[][2] = {{640, 0}, {0, 225}, {-1, 0}, {0, -1}, {32767, 32767}};
    for (const auto& xy : outside) {
        auto memory = open_memory();
        memory->out_port(video_memory::control_port, 0xF8);
        const std::uint64_t writes = memory->control_writes();
        plot_pixel(*memory, static_cast<std::int16_t>(xy[0]), static_cast<std::int16_t>(xy[1]), 7);
        EXPECT_EQ(writes + 1, memory->control_writes());
        // This matters for the loop below too: locked memory reads as zero, so the planes can only
        // be judged while they are open.
        EXPECT_EQ(video_memory::open_all_planes, memory->control());
        // The offset counter is wider than 16 bits so that it can reach the end of a 65536-byte
        // plane instead of wrapping to 0. ASSERT stops at the first changed byte.
        for (int p = 0; p < 3; ++p)
            for (std::uint32_t offset = 0; offset < video_memory::plane_bytes; ++offset)
                ASSERT_EQ(0, memory->read(p, static_cast<std::uint16_t>(offset)))
                    << xy[0] << "," << xy[1] << " plane " << p << " offset " << offset;
    }
}

TEST(plot_pixel, opens_locked_memory_before_writing)
{
    video_memory memory;  // power-up: locked
    plot_pixel(memory, 3, 4, 6);
    EXPECT_EQ(6, shown_level(memory, 3, 4));
}

TEST(video_memory, writes_are_ignored_and_reads_are_zero_while_locked)
{
    auto memory = open_memory();
    memory->write(0, 100, 0x5A);
    memory->out_port(video_memory::control_port, video_memory::open_all_planes | video_memory::memory_locked);
    EXPECT_EQ(0, memory->read(0, 100));
    // This write must be dropped, not held back: after reopening, the byte is still the 0x5A from
    // before the lock.
    memory->write(0, 100, 0xFF);
    memory->out_port(video_memory::control_port, video_memory::open_all_planes);
    EXPECT_EQ(0x5A, memory->read(0, 100));
}

TEST(video_memory, other_ports_leave_the_control_register_alone)
{
    auto memory = open_memory();
    memory->out_port(0xD9, 0xFF);
    EXPECT_EQ(video_memory::open_all_planes, memory->control());
    EXPECT_EQ(1u, memory->control_writes());
}

TEST(video_memory, hidden_planes_read_as_zero_on_the_screen)
{
    auto memory = open_memory();
    plot_pixel(*memory, 8, 0, 7);
    for (int hidden = 0; hidden < 3; ++hidden) {
        // The whole register is rewritten on each pass, so just one plane is hidden at a time.
        // Hiding plane 1 turns level 7 into 7 & ~2 = 5. After the loop plane 2 is still hidden,
        // which the last check needs.
        memory->out_port(video_memory::control_port,
                         static_cast<std::uint8_t>(video_memory::open_all_planes | (video_memory::show_plane_off << hidden)));
        EXPECT_EQ(7 & ~(1 << hidden), shown_level(*memory, 8, 0)) << "plane " << hidden << " hidden";
    }
    // Hiding is a matter of the screen only: the processor still reads the bits.
    EXPECT_EQ(0x80, memory->read(2, 1));
}

TEST(video_memory, write_multiple_copies_a_write_to_the_selected_planes)
{
    const struct {
        std::uint8_t cleared_bits;  // write-multiple bits set to 0 (active)
        bool lands[3];              // after a write to plane 0
    } cases[] = {
        {0x00, {true, false, false}},
        {0x20, {true, true, false}},
        {0x40, {true, false, true}},
        {0x60, {true, true, true}},
    };
    for (const auto& c : cases) {
        // Fresh memory for each case, so that bytes copied by an earlier one cannot pass for a
        // copy made now.
        auto memory = open_memory();
        memory->out_port(video_memory::control_port,
                         static_cast<std::uint8_t>(video_memory::open_all_planes & ~c.cleared_bits));
        memory->write(0, 7, 0xA5);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(c.lands[p] ? 0xA5 : 0x00, memory->read(p, 7))
                << "cleared " << int(c.cleared_bits) << " plane " << p;
    }
}

// The frame holds what the screen shows, pixel for pixel, also with a plane hidden.
TEST(read_frame, matches_the_shown_level_of_every_pixel)
{
    auto memory = open_memory();
    // Since 7x falls by one modulo 8 at each step, neighbours mostly differ, and x / 9 keeps the
    // pattern from repeating every eight pixels: x = 1 gives 7, but x = 9 gives (63 + 1) % 8 = 0.
    // Misplaced bits or bytes therefore show up.
    for (int y = 0; y < video_memory::height; ++y)
        for (int x = 0; x < video_memory::width; ++x)
            plot_pixel(*memory, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                       static_cast<std::int16_t>((x * 7 + y * 3 + x / 9) % 8));
    // The planes stay as plotted and only the register changes, so the expected level comes from
    // shown_level and not from the formula above.
    for (const std::uint8_t control : {std::uint8_t{0x78}, std::uint8_t{0x7A}, std::uint8_t{0xFD}}) {
        memory->out_port(video_memory::control_port, control);
        const auto picture = std::make_unique<frame>(read_frame(*memory));
        for (int y = 0; y < video_memory::height; ++y)
            for (int x = 0; x < video_memory::width; ++x)
                ASSERT_EQ(shown_level(*memory, x, y), picture->level(x, y))
                    << x << "," << y << " control " << int(control);
    }
}

} // namespace
} // namespace planeview
