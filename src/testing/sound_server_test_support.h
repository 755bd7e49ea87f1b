// A sound server of our own for tests and benchmarks: PulseAudio with one
// null sink (mono, 48 kHz, float) and nothing else, in a runtime folder of
// its own, stopped and removed with the object; and a recorder of what
// reaches that sink. Point the game at it with $PULSE_SERVER = address().
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn {

class TestSoundServer {
 public:
  struct Options {
    // Load module-suspend-on-idle (1 s), as a desktop's server has it: the
    // sink stops rendering while no stream plays.
    bool suspend_when_idle = false;
    // Record the sink's monitor from the start (see startRecording). The
    // recorder asks for a low latency, which the null sink takes up only
    // at the end of the block it renders when it starts (2 s): start()
    // waits that out, so tones are heard when played from then on.
    bool record = true;
  };

  // Starts `pulseaudio` from $PATH and waits until it takes clients.
  // nullptr with *why set when there is no such program or it did not come
  // up within a few seconds.
  static std::unique_ptr<TestSoundServer> start(const Options& options, std::string* why);
  ~TestSoundServer();
  TestSoundServer(const TestSoundServer&) = delete;
  TestSoundServer& operator=(const TestSoundServer&) = delete;

  // "unix:<folder>/native", for $PULSE_SERVER.
  const std::string& address() const { return address_; }
  pid_t pid() const { return server_; }
  // The sink's rate: what the recording's frames count in.
  static constexpr int kRate = 48000;

  // What the sink plays from now on, until stopRecording() (which returns
  // it, waiting a little for the recorder to catch up). With record only.
  void startRecording();
  std::vector<float> stopRecording();
  // Frames in the recording file so far, and where the recording that
  // stopRecording() returns begins among them.
  std::size_t recordedFrames() const;
  std::size_t recordingStart() const { return recording_from_ / sizeof(float); }

 private:
  TestSoundServer() = default;

  std::string folder_;
  std::string address_;
  pid_t server_ = -1;
  pid_t recorder_ = -1;
  std::string recording_;
  std::size_t recording_from_ = 0;  // bytes
};

}  // namespace zarn
