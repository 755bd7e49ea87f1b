// Whether a sound device may be there at all, looked at before its library
// is loaded: a game without a sound server never maps libpulse's
// libraries, one without an ALSA device never maps libasound.
#pragma once

namespace zarn {

// Whether a sound server may be running for us, by libpulse's own ways to
// find one: $PULSE_SERVER, a default-server in client.conf, or a socket in
// $PULSE_RUNTIME_PATH, $XDG_RUNTIME_DIR/pulse, /run/user/UID/pulse or the
// system-wide /var/run/pulse. (A server named only on the X display is not
// looked for.)
bool soundServerMayRun();

// Whether ALSA may have a device to play on: $ZARN_ALSA_DEVICE, a playback
// device in /dev/snd, a configuration of one's own ($ALSA_CONFIG_PATH,
// ~/.asoundrc, /etc/asound.conf), or a sound server for its plugin.
bool alsaMayHaveDevice();

}  // namespace zarn
