#pragma once

#include <string>
#include <vector>

/// A method and the versioned procedure that implements it.
struct ZUTProcName {
  std::string method;
  std::string procedure;
};

/// A published procedure table. A client binds all of it or none.
struct ZUTInterface {
  std::string name;
  std::vector<ZUTProcName> procs;
};

const ZUTInterface& ZUTBootstrapInterface();
const ZUTInterface& ZUTContainerInterface();
const ZUTInterface& ZUTErrorInterface();
const ZUTInterface& ZUTStringInterface();
const ZUTInterface& ZUTMemoryInterface();
const ZUTInterface& ZUTStreamFactoryInterface();

// Methods of containers.
const ZUTInterface& ZUTSimpleStreamInterface();
const ZUTInterface& ZUTDataStoreInterface();
const ZUTInterface& ZUTSizedDataStoreInterface();

// The font engine.
const ZUTInterface& SVBaseInterface();
const ZUTInterface& SVFamilyListInterface();
const ZUTInterface& SVFontSetInterface();
const ZUTInterface& SVFontDictInterface();
const ZUTInterface& SVFontDictInterfaceV2();
