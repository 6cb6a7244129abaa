#include "platform/ScriptedDialogs.h"

#include "platform/TestScript.h"

namespace platform {

void logMessageBox(const std::string& text, const std::string& caption, BoxStyle style,
                   const std::string& detail, Answer result)
{
    testLog("box\t" + escapeForLog(caption) + "\t" + escapeForLog(text) + "\t" +
            (style.buttons == BoxButtons::OkCancel ? "okcancel" : "ok") + "\t" +
            (result == Answer::Ok ? "OK" : "CANCEL") +
            (detail.empty() ? std::string() : "\t" + escapeForLog(detail)));
}

Answer scriptedMessageBox(const std::string& text, const std::string& caption, BoxStyle style,
                          const std::string& detail)
{
    const std::string answer = nextTestAnswer().value_or("OK");
    const Answer result =
        (answer == "CANCEL" && style.buttons == BoxButtons::OkCancel) ? Answer::Cancel : Answer::Ok;
    logMessageBox(text, caption, style, detail, result);
    return result;
}

std::string scriptedOpenFile()
{
    const std::string answer = nextTestAnswer().value_or("CANCEL");
    const std::string path = answer.rfind("FILE ", 0) == 0 ? answer.substr(5) : std::string{};
    testLog("open\t" + (path.empty() ? std::string("CANCEL") : path));
    return path;
}

}  // namespace platform
