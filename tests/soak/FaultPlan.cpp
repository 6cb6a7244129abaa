#include "tests/soak/FaultPlan.h"

#include "cli/ExitCode.h"
#include "res/StringTable.h"

using cli::EXIT_INSTRUMENT_ERROR;

namespace soak {

const char* kindName(FaultPlan::Kind kind)
{
    switch (kind) {
        case FaultPlan::Good:
            return "good";
        case FaultPlan::Silent:
            return "silent";
        case FaultPlan::WrongAnswer:
            return "wrong answer";
        case FaultPlan::LateAnswer:
            return "late answer";
        case FaultPlan::Noise:
            return "noise";
        case FaultPlan::HangUp:
            return "hang-up";
        case FaultPlan::kKinds:
            break;
    }
    return "?";
}

std::string FaultPlan::describe() const
{
    std::string text = std::string(kindName(kind)) + ", " + std::to_string(pages) + " pages";
    if (kind == WrongAnswer) {
        text += ", answer " + std::to_string(options.answer);
    } else if (kind == LateAnswer) {
        text += ", answer after " + std::to_string(options.answerDelayMs) + " ms";
    } else if (kind == Noise) {
        text += ", " + std::to_string(options.noise) + " bytes of noise";
    } else if (kind == HangUp) {
        text += ", after " + std::to_string(*options.hangupAfterPages) + " pages";
    }
    return text;
}

FaultPlan planFor(FaultPlan::Kind kind, const sim::SimOptions& options, int pages)
{
    FaultPlan plan;
    plan.kind = kind;
    plan.options = options;
    plan.pages = pages;
    switch (kind) {
        case FaultPlan::Good:
        case FaultPlan::Noise:
            // Garbage before the answer is dropped by the link: the upload goes through.
            plan.pagesSent = pages;
            break;
        case FaultPlan::Silent:
        case FaultPlan::WrongAnswer:
        case FaultPlan::LateAnswer:
            // No answer while the programmer waits for it: no connection, nothing sent.
            plan.failureId = res::IDS_CANNOT_CONNECT;
            plan.exitCode = EXIT_INSTRUMENT_ERROR;
            break;
        case FaultPlan::HangUp:
            // The next write after the k-th page fails; with k == pages every
            // page went and the closing sequence did not: still no success.
            plan.pagesSent = static_cast<int>(*options.hangupAfterPages);
            plan.failureId = res::IDS_WRITE_INCONSISTENT;
            plan.exitCode = EXIT_INSTRUMENT_ERROR;
            break;
        case FaultPlan::kKinds:
            break;
    }
    return plan;
}

FaultPlan drawFault(std::mt19937& random, int pages)
{
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto kind = static_cast<FaultPlan::Kind>(uniform(0, FaultPlan::kKinds - 1));
    sim::SimOptions options;
    switch (kind) {
        case FaultPlan::Noise:
            options.noise = static_cast<std::uint32_t>(uniform(1, 12));
            break;
        case FaultPlan::Silent:
            options.silent = true;
            break;
        case FaultPlan::WrongAnswer:
            do {
                options.answer = static_cast<std::uint8_t>(uniform(0, 255));
            } while (options.answer == 0xB0);
            break;
        case FaultPlan::LateAnswer:
            // Past the pause after the wake-up, when the programmer looks.
            options.answerDelayMs = static_cast<std::uint32_t>(uniform(150, 6000));
            break;
        case FaultPlan::HangUp:
            options.hangupAfterPages = static_cast<std::uint32_t>(uniform(0, pages));
            break;
        case FaultPlan::Good:
        case FaultPlan::kKinds:
            break;
    }
    return planFor(kind, options, pages);
}

}  // namespace soak
