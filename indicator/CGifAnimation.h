#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "indicator/CGifFrameList.h"
#include "platform/CancellableWait.h"
#include "platform/RepaintCallback.h"

namespace platform {
class CDeviceContext;
}

namespace indicator {

// Plays an animation read from a GIF file on a thread of its own: each
// frame stays for its delay (100 ms when the file gives none), then the
// next one follows, round and round. The thread never paints: it asks for
// a repaint through the callback, and the window calls paint() on its own
// thread. This is the control's logic without its window.
class CGifAnimation {
public:
    CGifAnimation();
    // The wait decides how a frame's delay passes; tests hand in a fake.
    explicit CGifAnimation(std::unique_ptr<platform::CCancellableWait> wait);
    ~CGifAnimation();  // stops the thread first
    CGifAnimation(const CGifAnimation&) = delete;
    CGifAnimation& operator=(const CGifAnimation&) = delete;

    // Reads the animation from `fileName`, else "res/" + name, else
    // "../res/" + name, relative to the current directory, appending the
    // frames to those of earlier loads. Returns the frame count of the
    // first file that gives frames; 0, keeping what was there, when none
    // does. A playing animation is stopped for the load and restarted.
    int load(const char* fileName);

    // Starts the thread at the current frame when there are two or more
    // frames and none plays yet; otherwise does nothing.
    void start();
    // Ends the thread, cutting its wait short, before it returns; the frame
    // index stays where it was, so start() resumes there. No repaint is
    // requested after stop() has returned.
    void stop();

    // Set before start(); called once per frame on the animation thread.
    void setRepaintCallback(platform::RepaintCallback repaint);
    // Paints the current frame at its own place; nothing before a load.
    void paint(platform::CDeviceContext& dc) const;

    bool isRunning() const { return m_running.load(); }
    int frameIndex() const { return m_frameIndex.load(); }
    // The frames to play: null until a load has found some.
    const CGifFrameList* animation() const { return m_animation; }

private:
    void animationThread();

    std::atomic<bool> m_running{false};
    CGifFrameList m_frameList;
    CGifFrameList* m_animation = nullptr;
    std::atomic<int> m_frameIndex{0};  // written by the thread, read by paint()
    std::thread m_thread;
    std::unique_ptr<platform::CCancellableWait> m_wait;
    platform::RepaintCallback m_repaint;
};

}  // namespace indicator
