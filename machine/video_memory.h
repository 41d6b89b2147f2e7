// The Z-100's video memory, modelled on its own: three bit planes of 64 KiB and the
// video control register at port 0xD8. Everything a host display shows is read back from these planes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace planeview {

class video_memory {
public:
    static constexpr int width = 640;   // pixels of a scan line
    static constexpr int height = 225;  // scan lines: 25 character rows of 9
    static constexpr int plane_count = 3;
    static constexpr std::size_t plane_bytes = 0x10000;
    // Plane i holds bit i of every pixel's level: blue, red, green (segments 0xC000, 0xD000, 0xE000).
    static constexpr std::uint16_t control_port = 0xD8;

    // Control register bits, all active low; bit 3 (0 flashes the screen) changes nothing here.
    static constexpr std::uint8_t show_plane_off = 0x01;     // bits 0-2: 1 hides plane 0-2
    static constexpr std::uint8_t write_multiple_off = 0x10; // bits 4-6: 0 copies writes to plane 0-2
    static constexpr std::uint8_t memory_locked = 0x80;      // bit 7: 1 shuts the processor out
    // The value programs write before touching the planes: memory open, all planes shown.
    static constexpr std::uint8_t open_all_planes = 0x78;

    video_memory() = default;
    video_memory(const video_memory&) = delete;
    video_memory& operator=(const video_memory&) = delete;

    // An OUT instruction. Only the control port is modelled; other ports are ignored.
    void out_port(std::uint16_t port, std::uint8_t value)
    {
        if (port != control_port)
            return;
        control_ = value;
        ++control_writes_;
    }
    // The same OUT instruction times times over.
    void out_port(std::uint16_t port, std::uint8_t value, std::uint64_t times)
    {
        if (port != control_port || times == 0)
            return;
        control_ = value;
        control_writes_ += times;
    }
    std::uint8_t control() const { return control_; }
    // How many times the control port has been written, for the tests of the callers.
    std::uint64_t control_writes() const { return control_writes_; }

    // A processor read of plane byte; 0 while the memory is locked.
    std::uint8_t read(int plane, std::uint16_t offset) const
    {
        if (control_ & memory_locked)
            return 0;
        return planes_[static_cast<std::size_t>(plane)][offset];
    }
    // A processor write of plane byte: ignored while the memory is locked; also lands in every other
    // plane whose write-multiple bit is 0.
    void write(int plane, std::uint16_t offset, std::uint8_t value)
    {
        if (control_ & memory_locked)
            return;
        for (int p = 0; p < plane_count; ++p)
            if (p == plane || !(control_ & (write_multiple_off << p)))
                planes_[static_cast<std::size_t>(p)][offset] = value;
    }

    // What the screen shows of a plane byte: 0 while the plane is hidden; the lock does not matter.
    std::uint8_t shown_byte(int plane, std::uint16_t offset) const
    {
        if (control_ & (show_plane_off << plane))
            return 0;
        return planes_[static_cast<std::size_t>(plane)][offset];
    }

    // The bytes of plane as the screen shows them, plane_bytes of them; nullptr while the plane is hidden
    // (it shows 0). For reading a whole frame with the control register looked at once.
    const std::uint8_t* shown_plane(int plane) const
    {
        if (control_ & (show_plane_off << plane))
            return nullptr;
        return planes_[static_cast<std::size_t>(plane)].data();
    }

    // Byte offset of pixel (x, y) in every plane.
    static constexpr std::uint16_t pixel_offset(int x, int y)
    {
        return static_cast<std::uint16_t>((y / 9) * 2048 + (y % 9) * 128 + x / 8);
    }

private:
    // Power-up state: memory locked and every plane shown, as the firmware leaves it while idle.
    std::uint8_t control_ = 0xF8;
    std::uint64_t control_writes_ = 0;
    std::array<std::array<std::uint8_t, plane_bytes>, plane_count> planes_{};
};

// Sets pixel (x, y) to the low three bits of level: writes open_all_planes to the control port on every
// call, before the range test, then sets or clears the pixel's bit in the byte of each plane in turn (a
// read and a write per plane). Coordinates outside 640 x 225 change no pixel.
void plot_pixel(video_memory& memory, std::int16_t x, std::int16_t y, std::int16_t level);

// The same as plot_pixel(memory, x, y, levels[x]) for x = 0 to 639 in turn: 640 writes of
// open_all_planes to the control port, then (on a screen row) each plane byte of the row written whole,
// since the eight pixels of every byte are all set.
void plot_row(video_memory& memory, std::int16_t y, const std::uint8_t* levels);

} // namespace planeview
