#include "indicator/CGifAnimation.h"

#include <string>
#include <system_error>

#include "platform/DeviceContext.h"

namespace indicator {

namespace {

constexpr int kDefaultDelayMs = 100;

}  // namespace

CGifAnimation::CGifAnimation() : CGifAnimation(std::make_unique<platform::CSteadyWait>()) {}

CGifAnimation::CGifAnimation(std::unique_ptr<platform::CCancellableWait> wait)
    : m_wait(std::move(wait))
{
}

CGifAnimation::~CGifAnimation()
{
    stop();
    m_animation = nullptr;
}

int CGifAnimation::load(const char* fileName)
{
    if (fileName == nullptr || *fileName == '\0') {
        return 0;
    }
    // The thread reads the frame list; it must not grow under it.
    const bool wasRunning = isRunning();
    stop();
    int count = 0;
    for (const char* prefix : {"", "res/", "../res/"}) {
        count = m_frameList.readGif((std::string(prefix) + fileName).c_str());
        if (count != 0) {
            m_animation = &m_frameList;
            break;
        }
    }
    if (wasRunning) {
        start();
    }
    return count;
}

void CGifAnimation::start()
{
    if (m_running.load() || m_animation == nullptr || m_animation->count() < 2) {
        return;
    }
    m_wait->reset();
    // Marked running before the thread exists, so a stop() that follows at
    // once finds the thread and ends it.
    m_running.store(true);
    try {
        m_thread = std::thread(&CGifAnimation::animationThread, this);
    } catch (const std::system_error&) {
        m_running.store(false);
    }
}

void CGifAnimation::stop()
{
    if (!m_running.load()) {
        return;
    }
    m_wait->cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_running.store(false);
}

void CGifAnimation::setRepaintCallback(platform::RepaintCallback repaint)
{
    m_repaint = std::move(repaint);
}

void CGifAnimation::paint(platform::CDeviceContext& dc) const
{
    if (m_animation == nullptr || m_animation->count() == 0) {
        return;
    }
    const CGifFrame& frame = m_animation->frame(m_frameIndex.load());
    frame.draw(dc, frame.m_left, frame.m_top);
}

void CGifAnimation::animationThread()
{
    const CGifFrameList& frames = *m_animation;
    const int count = frames.count();
    for (;;) {
        if (m_repaint) {
            m_repaint();
        }
        const int index = m_frameIndex.load();
        const int delay = frames.frame(index).m_delayMs;
        if (!m_wait->waitFor(static_cast<std::uint32_t>(delay > 0 ? delay : kDefaultDelayMs))) {
            return;  // stopped: the index stays on the frame shown
        }
        m_frameIndex.store(index + 1 < count ? index + 1 : 0);
    }
}

}  // namespace indicator
