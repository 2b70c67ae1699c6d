// Where the game's events reach the sound effects. The sound code sits above the game and only
// listens: nothing the game computes reads it back. A program that plays sounds fills these in
// before StartUp (InstallSound); one that does not (the tools, the bot, the verifier, the
// server) pays one test of a null pointer at each event.
#pragma once

// What happened, as the game announces it; each has its own sound.
enum SoundEvent {
    SoundShot,       // the weapon fired, at the muzzle
    SoundWall,       // a shot cut into a wall, where it struck
    SoundHit,        // a shot struck a zombie, at the zombie
    SoundDeath,      // a zombie died, where it fell
    SoundHurt,       // the player was wounded this frame, at the player
    SoundHeartbeat,  // the player's health is low this frame, at the player
    SoundWon,        // the last zombie is gone
    SoundLost,       // the player's health ran out
    SoundClick,      // a button of the menus or the overlay was pressed
    SoundEventCount
};

// Each called at one place; a null entry does nothing.
struct SoundHookSet {
    void (*open)();  // in LoadMedia once the audio is open: the sounds loaded
    void (*play)(int event, bool placed, float x, float y);  // where the event happens; (x, y) in the world
    void (*muteChanged)();  // in ToggleMusicMute: the sounds follow the music's mute
};

extern SoundHookSet SoundHooks;  // all null until the sound is installed

// Announces an event at a point of the world.
inline void AnnounceSoundAt(SoundEvent event, float x, float y) {
    if (SoundHooks.play) SoundHooks.play(event, true, x, y);
}

// Announces an event that has no place in the world (the end of a game, a button).
inline void AnnounceSound(SoundEvent event) {
    if (SoundHooks.play) SoundHooks.play(event, false, 0, 0);
}
