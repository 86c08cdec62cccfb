/*
 * Gives the printable name of an error, from either its number or its Error value. Both forms end
 * in one switch, so they cannot disagree. The views point at string literals, which last for the
 * whole run, so callers may keep them without copying.
 */
#include "platform/error.h"

namespace qm {

// Takes a raw number, so a code can be named without first being made an Error. The numbers have
// gaps: 44 gives FileNotFound, while 45 has no case and gives UnknownError. A new name needs a
// case whose number equals the enum's value; using a number twice does not compile.
std::string_view errorName(uint16_t code)
{
    switch (code) {
    case 0: return "None";
    case 5: return "InputOutput";
    case 8: return "NoSpaceLeft";
    case 13: return "AccessDenied";
    case 26: return "OutOfMemory";
    case 27: return "Overflow";
    case 28: return "InvalidCharacter";
    case 29: return "BadArgs";
    case 30: return "SdlInit";
    case 31: return "SdlWindow";
    case 32: return "FontPack";
    case 33: return "FontInit";
    case 34: return "FontAtlasFull";
    case 35: return "Texture";
    case 36: return "ReadPixels";
    case 44: return "FileNotFound";
    case 46: return "NotDir";
    case 50: return "NameTooLong";
    case 52: return "Usage";
    case 56: return "EngineTooNew";
    case 57: return "StreamTooLong";
    case 58: return "NoGame";
    case 59: return "UnexpectedChar";
    case 60: return "UnterminatedString";
    case 61: return "UnterminatedComment";
    case 62: return "ParseError";
    case 63: return "MissingRow";
    case 64: return "BadPackage";
    case 67: return "Truncated";
    case 68: return "EntryOutOfBounds";
    case 69: return "NoArchives";
    case 70: return "Sdl";
    case 71: return "NotFound";
    case 72: return "BadMagic";
    case 73: return "BadFrame";
    case 74: return "BadTile";
    case 75: return "BadJpeg";
    case 76: return "BadData";
    case 77: return "BadHeader";
    case 78: return "UnsupportedFormat";
    case 79: return "UnsupportedResource";
    case 80: return "ArchiveNotFound";
    case 81: return "BadSave";
    case 82: return "NoSource";
    case 83: return "ScriptNotFound";
    case 84: return "IncludeCycle";
    case 85: return "StackOverflow";
    case 86: return "ScriptFault";
    case 87: return "LinkError";
    case 88: return "UnknownDirective";
    case 89: return "NoLevelBlock";
    case 90: return "NoArchetype";
    case 91: return "ArchetypeCycle";
    case 93: return "NoAction";
    case 94: return "NoWeaponClass";
    case 97: return "NoWorld";
    case 98: return "NoBattleSave";
    case 103: return "BombWithoutFighter";
    case 104: return "NoVideo";
    case 105: return "NoFfmpeg";
    case 163: return "NotBuiltIn";
    case 164: return "BadCombine";
    case 165: return "TooManyNames";
    case 166: return "BufferTooSmall";
    case 168: return "NoLevel";
    case 169: return "NotInComponent";
    case 170: return "NoSuchMethod";
    case 171: return "NoSuchNative";
    case 172: return "NoSuchPlace";
    case 173: return "NotAWeapon";
    case 174: return "EmitTooDeep";
    case 180: return "BadChunk";
    case 181: return "AnimOutOfRange";
    case 182: return "BadSyntax";
    case 183: return "BadAudio";
    case 184: return "UnsupportedChannels";
    case 185: return "NoProject";
    case 186: return "NoSuchLevel";
    case 187: return "NoScriptForm";
    case 188: return "BadRow";
    case 189: return "NotAFile";
    // Catches the gaps and every number past the last case, so the function returns a printable
    // name for any input.
    default: return "UnknownError";
    }
}

std::string_view errorName(Error error)
{
    // The cast selects the overload that takes a number. Passing the Error itself would pick this
    // same function again and recurse without end.
    return errorName(static_cast<uint16_t>(error));
}

} // namespace qm
