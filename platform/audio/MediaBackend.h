#pragma once

// Whether Qt's media player can be made here. Qt's GStreamer backend builds its pipeline from GStreamer elements
// and crashes when one is missing (a machine without GStreamer's base or good plugins), so the elements are looked
// up in GStreamer's registry first. Asked once; the answer is logged when it is no.
namespace MediaBackend {
bool canPlaySounds();
}
