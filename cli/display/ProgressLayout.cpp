#include "cli/display/ProgressLayout.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/display/UploadProgress.h"

namespace cli {

namespace {

// Labels never get narrower than this, whatever else has to go.
constexpr std::size_t kMinLabel = 4;

bool continuesACharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `n` characters, never half a character.
std::string firstColumns(const std::string& text, std::size_t n)
{
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size(); ++end) {
        if (!continuesACharacter(text[end]) && seen++ == n) {
            break;
        }
    }
    return text.substr(0, end);
}

// The last `n` characters.
std::string lastColumns(const std::string& text, std::size_t n)
{
    const std::size_t skip = columnsOf(text) - std::min(n, columnsOf(text));
    return text.substr(firstColumns(text, skip).size());
}

std::string mmss(std::uint32_t ms)
{
    char text[16];
    const std::uint32_t s = (ms + 500) / 1000;
    std::snprintf(text, sizeof text, "%02u:%02u", s / 60, s % 60);
    return text;
}

// What stays of the line besides the label, in the order it gives way.
struct Stage {
    std::size_t bar;
    bool elapsed;
    bool left;
};

std::vector<Stage> stages()
{
    std::vector<Stage> all{{kBarWidth, true, true}, {kBarWidth, true, false}};
    for (std::size_t bar = kBarWidth; bar >= kMinBarWidth; --bar) {
        all.push_back({bar, false, false});
    }
    all.push_back({0, false, false});
    return all;
}

}  // namespace

std::size_t columnsOf(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !continuesACharacter(c); }));
}

std::size_t labelColumnOf(const std::vector<std::string>& labels)
{
    std::size_t column = 0;
    for (const auto& label : labels) {
        column = std::max(column, columnsOf(label));
    }
    return column;
}

std::string fitMiddle(const std::string& text, std::size_t width)
{
    const std::size_t columns = columnsOf(text);
    if (columns <= width) {
        return text + std::string(width - columns, ' ');
    }
    if (width <= 3) {
        return firstColumns(text, width);
    }
    // Port paths differ mostly at their end (by-id serial numbers, numbers).
    const std::size_t head = (width - 3) / 3;
    return firstColumns(text, head) + "..." + lastColumns(text, width - 3 - head);
}

std::string layoutBarLine(const BarFields& f, std::size_t labelColumn, std::size_t width)
{
    labelColumn = std::max(labelColumn, columnsOf(f.label));
    const int percent = f.total > 0 ? f.done * 100 / f.total : (f.finished ? 100 : 0);
    char figures[64];
    std::snprintf(figures, sizeof figures, "%d/%d %s %3d%%", f.done, f.total, pageNoun(f.total),
                  percent);
    const std::string elapsed = "  " + mmss(f.elapsedMs) + " elapsed";
    const std::string left = f.leftMs ? "  " + mmss(*f.leftMs) + " left" : "";
    const std::string status = f.status.empty() ? "" : "  " + f.status;

    auto compose = [&](std::size_t labelWidth, const Stage& stage) {
        std::string bar = " ";
        if (stage.bar > 0) {
            const auto filled =
                static_cast<std::size_t>(std::clamp(percent, 0, 100)) * stage.bar / 100;
            bar = " [" + std::string(filled, '#') + std::string(stage.bar - filled, ' ') + "] ";
        }
        return fitMiddle(f.label, labelWidth) + bar + figures + (stage.elapsed ? elapsed : "") +
               (stage.left ? left : "") + status;
    };

    const std::size_t floor = std::min(labelColumn, kLabelFloor);
    for (const Stage& stage : stages()) {
        const std::size_t rest = columnsOf(compose(0, stage));
        if (rest + floor <= width) {
            return compose(std::min(labelColumn, width - rest), stage);
        }
    }
    // Not even the figures and the whole status fit beside a label at its
    // floor: the status is cut, and only then the label shortened further.
    const Stage bare{0, false, false};
    const std::size_t figuresOnly = 1 + columnsOf(figures);
    const std::size_t minLabel = std::min(labelColumn, kMinLabel);
    std::size_t labelWidth = floor;
    if (figuresOnly + floor > width) {
        labelWidth = width > figuresOnly ? std::max(width - figuresOnly, minLabel) : minLabel;
    }
    std::string line = firstColumns(compose(labelWidth, bare), width);
    line.erase(line.find_last_not_of(' ') + 1);  // no half of the gap before the status
    return line;
}

}  // namespace cli
