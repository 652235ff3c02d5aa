// The part of Evernote's EDAM interface (version 1.12) that Vesk uses: UserStore.authenticate,
// NoteStore.listNotebooks, createNote, findNotes and deleteNote, with the structures they carry. Field ids,
// requiredness and names are the service's published ones, so the binary protocol matches it;
// fields Vesk never reads or sends are left out (the protocol skips unknown fields of a reply).
// Compiled at build time (src/destinations/evernote/EDAM.cmake).

namespace cpp vesk.edam

const i16 EDAM_VERSION_MAJOR = 1
const i16 EDAM_VERSION_MINOR = 12

typedef i32 UserID
typedef string Guid
typedef i64 Timestamp

enum NoteSortOrder {
  CREATED = 1,
  UPDATED = 2,
  RELEVANCE = 3,
  UPDATE_SEQUENCE_NUMBER = 4,
  TITLE = 5
}

enum EDAMErrorCode {
  UNKNOWN = 1,
  BAD_DATA_FORMAT = 2,
  PERMISSION_DENIED = 3,
  INTERNAL_ERROR = 4,
  DATA_REQUIRED = 5,
  LIMIT_REACHED = 6,
  QUOTA_REACHED = 7,
  INVALID_AUTH = 8,
  AUTH_EXPIRED = 9,
  DATA_CONFLICT = 10,
  ENML_VALIDATION = 11,
  SHARD_UNAVAILABLE = 12
}

exception EDAMUserException {
  1: required EDAMErrorCode errorCode,
  2: optional string parameter
}

exception EDAMSystemException {
  1: required EDAMErrorCode errorCode,
  2: optional string message
}

exception EDAMNotFoundException {
  1: optional string identifier,
  2: optional string key
}

struct Data {
  1: optional binary bodyHash,
  2: optional i32 size,
  3: optional binary body
}

struct User {
  1: optional UserID id,
  2: optional string username,
  14: optional string shardId
}

struct Resource {
  1: optional Guid guid,
  2: optional Guid noteGuid,
  3: optional Data data,
  4: optional string mime
}

struct Note {
  1: optional Guid guid,
  2: optional string title,
  3: optional string content,
  6: optional Timestamp created,
  7: optional Timestamp updated,
  9: optional bool active,
  11: optional string notebookGuid,
  13: optional list<Resource> resources
}

struct Notebook {
  1: optional Guid guid,
  2: optional string name
}

struct NoteFilter {
  1: optional i32 order,
  2: optional bool ascending,
  3: optional string words,
  4: optional Guid notebookGuid,
  7: optional bool inactive
}

struct NoteList {
  1: required i32 startIndex,
  2: required i32 totalNotes,
  3: required list<Note> notes
}

struct AuthenticationResult {
  1: required Timestamp currentTime,
  2: required string authenticationToken,
  3: required Timestamp expiration,
  4: optional User user
}

service UserStore {
  AuthenticationResult authenticate(1: string username,
                                    2: string password,
                                    3: string consumerKey,
                                    4: string consumerSecret)
    throws (1: EDAMUserException userException,
            2: EDAMSystemException systemException)
}

service NoteStore {
  list<Notebook> listNotebooks(1: string authenticationToken)
    throws (1: EDAMUserException userException,
            2: EDAMSystemException systemException),

  Note createNote(1: string authenticationToken,
                  2: Note note)
    throws (1: EDAMUserException userException,
            2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  NoteList findNotes(1: string authenticationToken,
                     2: NoteFilter filter,
                     3: i32 offset,
                     4: i32 maxNotes)
    throws (1: EDAMUserException userException,
            2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  i32 deleteNote(1: string authenticationToken,
                 2: Guid guid)
    throws (1: EDAMUserException userException,
            2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException)
}
