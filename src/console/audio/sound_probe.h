// Whether a sound device may be there at all, looked at before its library
// is loaded: a game without a sound server never maps libpulse's
// libraries, one without an ALSA device never maps libasound.
//
// A sound library reads its own configuration files when it starts, and
// would wait for ever on one that is a FIFO (or read /dev/zero without
// end), on the thread that opens the device. So where such a file is not a
// regular file, the library is not loaded at all and the game plays
// without it. What the probe itself reads of them is read as the game's
// data files are: a bounded piece, without waiting, and regular files only.
#pragma once

#include <cstddef>
#include <string_view>

namespace zarn {

// Whether a sound server may be running for us, by libpulse's own ways to
// find one: $PULSE_SERVER, a default-server in client.conf, or a socket in
// $PULSE_RUNTIME_PATH, $XDG_RUNTIME_DIR/pulse, /run/user/UID/pulse or the
// system-wide /var/run/pulse. (A server named only on the X display is not
// looked for.) False, whatever else says there is one, when a client.conf
// that libpulse would read ($PULSE_CLIENTCONFIG, else /etc/pulse/ and the
// user's) is there but is not a regular file.
bool soundServerMayRun();

// Whether ALSA may have a device to play on: $ZARN_ALSA_DEVICE, a playback
// device in /dev/snd, a configuration of one's own ($ALSA_CONFIG_PATH,
// ~/.asoundrc, /etc/asound.conf), or a sound server for its plugin. False
// when one of those configurations is there but is a FIFO, a device or a
// socket.
bool alsaMayHaveDevice();

// How much of a client.conf is read: more than any real one holds (a few
// kilobytes); what lies beyond is not looked at.
inline constexpr std::size_t kClientConfBytes = 64 * 1024;

// Whether the text of a client.conf names a server: a line whose first
// characters after blanks and tabs are "default-server", in its first
// kClientConfBytes. A line commented out ("#", ";") does not count.
bool namesDefaultServer(std::string_view conf);

}  // namespace zarn
