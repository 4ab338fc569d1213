/*
 * Spells out the names under which the base library's procedures are registered and fetched. Each
 * function builds its table once, on the first call, and then lends the same constant object, so
 * threads can share it without a lock. Publish walks a table and registers every pair under the
 * table's name, and FindProc compares all three strings exactly, so a changed letter here makes a
 * client's lookup fail. The order of entries matters only where a caller picks one by position.
 */
#include "folvane/zut/interfaces.h"

// Method and procedure names are the same here. PublishAll's own call implements three of the
// five; for ZUTReportError and ZUTIsMultiThreaded, Publish fills in the shared procedure that
// answers an error.
const ZUTInterface& ZUTBootstrapInterface() {
  static const ZUTInterface table{"ZUT",
                                  {
                                      {"ZUTRegisterProcAddress", "ZUTRegisterProcAddress"},
                                      {"ZUTReportError", "ZUTReportError"},
                                      {"ZUTUnregisterInterface", "ZUTUnregisterInterface"},
                                      {"ZUTGetUnregisterCountAddr", "ZUTGetUnregisterCountAddr"},
                                      {"ZUTIsMultiThreaded", "ZUTIsMultiThreaded"},
                                  }};
  return table;
}

// The version is part of the procedure's name: AddRef is found with "ZUTAddRefContainerV2Proc",
// while the same name without "V2" matches nothing in this table. GetInstance and NGetInstance are
// separate entries, each with its own procedure.
const ZUTInterface& ZUTContainerInterface() {
  static const ZUTInterface table{"ZUTContainerInterface",
                                  {
                                      {"NewFullContainer", "ZUTNewFullContainerV5Proc"},
                                      {"NewContainer", "ZUTNewContainerV2Proc"},
                                      {"CloneContainer", "ZUTCloneContainerProc"},
                                      {"AddRef", "ZUTAddRefContainerV2Proc"},
                                      {"Release", "ZUTReleaseContainerProc"},
                                      {"DecrementWithoutDelete", "ZUTDecrementWithoutDeleteProc"},
                                      {"DeleteUnownedContainer", "ZUTDeleteUnownedContainerProc"},
                                      {"RegisterInterface", "ZUTRegisterInterfaceV2Proc"},
                                      {"RegisterInstance", "ZUTRegisterInstanceV2Proc"},
                                      {"GetMethod", "ZUTGetMethodV3Proc"},
                                      {"GetParentMethod", "ZUTGetParentMethodV2Proc"},
                                      {"GetInstance", "ZUTGetInstanceProc"},
                                      {"NGetInstance", "ZUTNGetInstanceProc"},
                                      {"GetSignature", "ZUTGetSignatureProc"},
                                      {"DebugGetRefCountAddr", "ZUTGetRefCountAddrProc"},
                                      {"GetOffsetToPrimaryInstance", "ZUTGetOffsetToPrimaryInstProc"},
                                  }};
  return table;
}

// Spellings follow no single pattern: "V2" ends the name in "ZUTErrorAddRefProcV2" but stands
// before "Proc" in the container table. Copy the strings as they are instead of deriving them.
const ZUTInterface& ZUTErrorInterface() {
  static const ZUTInterface table{"ZUTErrorInterface",
                                  {
                                      {"NewError", "ZUTNewErrorProc"},
                                      {"GetCoreError", "ZUTGetCoreErrorProc"},
                                      {"AddRef", "ZUTErrorAddRefProcV2"},
                                      {"Release", "ZUTErrorReleaseProc"},
                                      {"GetErrorMessage", "ZUTErrorGetMessageProc"},
                                      {"GetComponent", "ZUTErrorGetComponentProc"},
                                      {"GetID", "ZUTErrorGetIDProc"},
                                      {"GetErrorInfo", "ZUTGetErrorInfoProc"},
                                  }};
  return table;
}

// AddRef is also a method of the container and error tables. The interface name keeps the entries
// apart, since each signature has a map of its own in the registry.
const ZUTInterface& ZUTStringInterface() {
  static const ZUTInterface table{"ZUTStringInterface",
                                  {
                                      {"NewStringAtom", "ZUTNewStringAtomProc"},
                                      {"DeleteStringAtom", "ZUTDeleteStringAtomProc"},
                                      {"GetCString", "ZUTGetCStringProc"},
                                      {"AddRef", "ZUTAddRefStringAtomProc"},
                                  }};
  return table;
}

// If a Publish call implemented only Alloc and Free, Realloc and GetBlockSize would still be
// registered, so a client that binds the whole table finds all four names.
const ZUTInterface& ZUTMemoryInterface() {
  static const ZUTInterface table{"ZUTMemoryInterface",
                                  {
                                      {"Alloc", "ZUTMemAllocProc"},
                                      {"Realloc", "ZUTMemReallocProc"},
                                      {"Free", "ZUTMemFreeProc"},
                                      {"GetBlockSize", "ZUTMemGetBlockSizeProc"},
                                  }};
  return table;
}

const ZUTInterface& ZUTStreamFactoryInterface() {
  static const ZUTInterface table{"ZUTStreamFactoryInterface",
                                  {
                                      {"NewPositionableMemoryStream", "ZUTNewPositionableMemoryStreamProc"},
                                      {"NewPositionableBufferStream", "ZUTNewPositionableBufferStreamProc"},
                                      {"NewPositionableFileStream", "ZUTNewPositionableFileStreamProc"},
                                      {"NewClientSimpleStream", "ZUTNewClientSimpleStreamProc"},
                                      {"NewClientRewindableStream", "ZUTNewClientRewindableStreamProc"},
                                      {"NewClientPositionableStream", "ZUTNewClientPositionableStreamProc"},
                                  }};
  return table;
}

// Write must stay last: StreamFont takes it with procs.back() and calls it with the shape of a
// write.
const ZUTInterface& ZUTSimpleStreamInterface() {
  static const ZUTInterface table{"ZUTSimpleStreamInterface",
                                  {{"Read", "ZUTSimpleStreamReadProc"}, {"Write", "ZUTSimpleStreamWriteProc"}}};
  return table;
}

// GetBlock must stay first, since ReadStore takes it with procs.front() and casts it to
// ZUTDataStoreGetBlockProc.
const ZUTInterface& ZUTDataStoreInterface() {
  static const ZUTInterface table{"ZUTDataStoreInterface", {{"GetBlock", "ZUTDataStoreGetBlockProcV2"}}};
  return table;
}

// Being a table of its own, it lets a store offer GetBlock without GetSize. ReadStore does without
// it and goes by the length that GetBlock reports.
const ZUTInterface& ZUTSizedDataStoreInterface() {
  static const ZUTInterface table{"ZUTSizedDataStoreInterface", {{"GetSize", "ZUTSizedDataStoreGetSizeProc"}}};
  return table;
}
