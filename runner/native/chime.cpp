/*
 * Plays a sound from its start, setting the source only when it changes.
 */
#include "linux_services.h"

namespace velto::runner::native {

void SoundEffectChime::play(const QUrl& sound) {
  if (effect_.source() != sound) effect_.setSource(sound);
  effect_.stop();
  effect_.play();
}

}  // namespace velto::runner::native
