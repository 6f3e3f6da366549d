#pragma once

class Clock;
class Database;
class FaultPlan;
class MediaFiles;
class OneTimeCodes;
class RequestJournal;
class UserStore;
struct Options;

// What every endpoint may use; owned by the Emulator and alive while it serves.
struct EmulatorContext {
    Database &db;
    UserStore &users;
    MediaFiles &media;
    RequestJournal &journal;
    FaultPlan &faults;
    const Options &options;
    Clock &clock;
    OneTimeCodes &codes;
};
