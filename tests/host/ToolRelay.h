#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace sorvanel_host
{
// Under Wine the tools the window tests use (xdotool, xwininfo, import) are
// Linux programs, which a Windows process cannot start. The test program
// then runs inside tests/host/run-with-tool-relay.sh, which starts them for
// it: a request is one line on this process's standard output,
//
//     @@tool <TAB> sequence <TAB> program <TAB> argument ...
//
// and the answer one line on its standard input,
//
//     sequence <SPACE> exit code <SPACE> what the tool printed, in base64
//
// An argument that is an absolute Windows path goes out as the Linux path
// Wine maps it to. Windows only; message thread.
class ToolRelay
{
public:
    static ToolRelay& instance();

    // As runTool: false with `error` filled when the relay did not answer in
    // time or the tool failed.
    bool run (const juce::StringArray& command, juce::String& output, juce::String& error,
              const std::function<void()>& whileWaiting, int timeoutMs);

private:
    ToolRelay();

    juce::String toLinuxPath (const juce::String& argument) const;
    void readAnswers();

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> answers;
    bool inputClosed = false;
    int nextSequence = 1;
};
} // namespace sorvanel_host
