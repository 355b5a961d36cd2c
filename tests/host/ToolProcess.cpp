/*
 * Runs a command-line tool to its end and collects its output, within a time limit. Under Windows
 * the request goes to ToolRelay; elsewhere the tool is started as a child process that is polled
 * until it exits, and its output is read only after that.
 */
#include "ToolProcess.h"

#if JUCE_WINDOWS
 #include "ToolRelay.h"
#endif

namespace sorvanel_host
{
#if JUCE_WINDOWS
bool runTool (const juce::StringArray& command, juce::String& output, juce::String& error,
              const std::function<void()>& whileWaiting, int timeoutMs)
{
    return ToolRelay::instance().run (command, output, error, whileWaiting, timeoutMs);
}
#else
bool runTool (const juce::StringArray& command, juce::String& output, juce::String& error,
              const std::function<void()>& whileWaiting, int timeoutMs)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        error = "could not start " + command[0] + " (is it installed?)";
        return false;
    }

    // What these tools print is far less than a pipe holds, so it is read once
    // they have finished.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (process.isRunning())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            process.kill();
            error = command.joinIntoString (" ") + " did not finish within " + juce::String (timeoutMs) + " ms";
            return false;
        }
        // Pumping or yielding between polls keeps this loop from starving the caller's other work.
        if (whileWaiting)
            whileWaiting();
        else
            juce::Thread::yield();
    }

    juce::MemoryOutputStream text;
    char buffer[512];
    // Reads until readProcessOutput returns zero or less.
    for (int n; (n = process.readProcessOutput (buffer, sizeof (buffer))) > 0;)
        text.write (buffer, (size_t) n);
    output = text.toString();

    // A non-zero exit reports the command, the exit code and the trimmed output.
    if (const auto exitCode = process.getExitCode(); exitCode != 0)
    {
        error = command.joinIntoString (" ") + " exited with " + juce::String (exitCode) + ": " + output.trim();
        return false;
    }
    return true;
}
#endif
} // namespace sorvanel_host
