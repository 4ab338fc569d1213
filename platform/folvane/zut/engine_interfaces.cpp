#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string_view>

#include "folvane/zut/interfaces.h"

namespace {

constexpr const char* kFontSetMethods = R"(
    NewProc NewProcLink HasSystemFontSet AddSystemFontSet AddDirectories AddFont AddCMap RemoveFont FindFontSimple
    FindFont FindFontByID SWFFontLookup SWFDeviceFontLookup FindPSNamePlat FindPSNameUni FindNames FindCMap
    FindScript FindCMapFromFontName GetNumAvailableCMaps GetNthAvailableCMap MemberTest Sync FindFontForText
    GetWritingScriptForText SetFontUpdatesCallback SetDefaultFontListForScript AddProtectedDirectories
    SetProtectedFontsCallback)";

constexpr const char* kFontDictMethods = R"(
    Type3FontInfoNewBBoxMatrix Type3FontInfoNew Type3FontInfoSetFontMatrix Type3FontInfoSetFontBBox
    Type3FontInfoSetFlags Type3FontInfoAddGlyph Type3FontInfoGetFontMatrix Type3FontInfoGetNthGlyphInfo
    SVGFontInfoNew SVGFontInfoSetUnitsPerEm SVGFontInfoAddGlyph SVGFontInfoAddKern CSSPreferencesNew
    CSSPreferencesAddGenericFontFamily CSSPreferencesAddLastDitchFont CSSFontPropertiesNew
    CSSFontPropertiesAddFontFamilyName CSSFontPropertiesAddFontFamily CSSFontPropertiesAddFontStyle
    CSSFontPropertiesAddFontVariant CSSFontPropertiesAddFontWeight CSSFontPropertiesAddFontWeightNumber
    CSSFontPropertiesAddFontStretch CSSFontPropertiesAddFontSize CSSFontPropertiesAddFontSizeInPoints
    CSSFontPropertiesGetNumFontFamilyValues CSSFontPropertiesGetNthFontFamilyValue CSSFontPropertiesGetNumFontStyles
    CSSFontPropertiesGetNthFontStyle CSSFontPropertiesGetNumFontVariants CSSFontPropertiesGetNthFontVariant
    CSSFontPropertiesGetNumFontWeightNumbers CSSFontPropertiesGetNthFontWeightNumber
    CSSFontPropertiesGetNumFontStretchValues CSSFontPropertiesGetNthFontStretchValue CSSFontDescriptionNew
    CSSFontDescriptionAdd CSSFontDescriptionSetHasSourceURL CSSFontDescriptionAddSourceLocal
    CSSFontDescriptionAddFont CSSFontDescriptionsNew CSSFontDescriptionsAdd
    CSSFontDescriptionsGetNumFontDescriptions CSSFontDescriptionsGetNthFontDescription FallbackFontSetNewCSS_
    FallbackFontSetGetNextFontPartition_ FallbackFontSetNewCSS FallbackFontSetGetNextFontPartition
    FallbackFontSetFindFont ComponentFontsNew ComponentFontsAdd FontValuesNew FontValuesSetFontName
    FontValuesSetWritingScript FontValuesSetFontDesc FontValuesSetWasEmbedded FontValuesSetSubstituteData
    FontValuesSetWinLOGFONT FontValuesSetCSSFontProperties NewFont NewSizedStreamFont NewFauxFont NewSyntheticFont
    NewCompositeFont NewType3Font NewSVGFont NewCopiedFont NewSubstituteFont GetNumValidGlyphIDRanges
    GetNthValidGlyphIDRange StreamFont GetShadowFont GetFontStatus SetValue GetValue IsKeyDefined UndefineKey
    GetFontName GetFamilyName GetStyleName GetFullName GetWinMenuName GetPlatformMenuName GetSWFFontDesc
    GetBoldTogglePSName GetItalicTogglePSName GetFontTechnology GetFontType IsCFF HasSVGOTGlyphs
    HasSVGOTDescForGlyph HasSBIX HasSBIXDescForGlyph GetCpalDesc IsSING IsOpenTypeOrTrueType HasOutlines WasEmbedded
    IsNimbraDesktopFont GetNimbraDesktopIdentifierString GetStylisticSetName GetSubstituteData GetPermissions
    GetEmbeddingBitfield GetCopyrightString GetTrademarkString GetLicenseDescription GetLicenseInfoURL GetVersion
    GetVersionString GetFontID GetVendorID GetWritingScript GetNumWritingScripts GetNthWritingScript GetNumCodePages
    GetNthCodePage GetROS GetNumGlyphs GetNotdefGlyphID GetNumGlyphNames GetNthGlyphName UsesStandardEncoding
    GetNthDefaultT1EncGlyphName GetNthPlatformT1EncGlyphName GetNumAvailablecmaps GetNthAvailablecmap
    GetCMapFromFONDName GetCharSetVariant GetUnitsPerEm GetHorizontalMetrics GetWQTHorizontalMetrics
    GetPlatformHorizontalMetrics GetUnderlineInfo GetIdeoUnderlineInfo GetIdeoEmBBox GetICFBox GetFontBBox
    GetRZNBaselineShift HasWidthsOnly HasPropRoman CJKHasPropHorizMetrics CJKHasPropVertMetrics GetWeightClass
    GetWidthClass GetAngleClass GetItalicAngle GetStyle GetCSSFontProperties GetType3FontInfo GetFontDesc
    GetSyntheticStyle GetNumRZNComponents GetNthRZNComponent GetNthRZNMatrix GetNthRZNEncoding GetRZNRLBL GetRZNCFMA
    BuildRZNV GetRZNVMajor GetRZNVMinor GetNumRZNVComponents GetNthRZNVType GetNthRZNVName GetNthRZNVVersionString
    GetUnicodeCMapNameAsRZNComponent GetNumDesignAxes GetNthDesignAxesName GetNumInstalledMMInstances
    GetInstalledMMInstanceDVs GetNthInstalledMMInstanceName GetDesignAxesLimits GetDefaultDesignVector IsOSFont
    GetWinLOGFONT GetNumPaths GetNthPath GetNumAvailableBitmapSizes GetAvailableBitmapSizes SVGlyphIDIsCFFGlyphID
    SVGlyphIDToCFFGlyphID CFFGlyphIDToSVGlyphID GetComponentIndexAndGlyphID GetRZNGlyphID
    IsProcessFeaturesCompatible GetNumLanguageSystems GetNthLanguageSystem HasFeature GetNumFeatures GetNthFeature
    GetNumAlternates GetGlyphClassValues GetNumFeatureResults GetNthFeatureResult IsScriptPresent IsFeaturePresent
    EnumerateUVS StreamForPDF ConvertToType3 StreamOTForPDF StreamOptimizedTTForPDF StreamForSWF StreamForLayout
    WrapPlainCFFinOT StreamForWeb FontValuesSetFamilyName FontValuesSetStyleName FontValuesSetFullName IdentifyBYOF
    GetFoundryName GetDesignerName)";

/// Methods that begin like this work on a helper object, so their procedures lack "FontDict".
constexpr std::string_view kHelperObjects[] = {"Type3FontInfo",     "SVGFontInfo",        "CSSPreferences",
                                               "CSSFontProperties", "CSSFontDescription", "FallbackFontSet",
                                               "ComponentFonts",    "FontValues"};

/// Builds a table whose procedures are named prefix, method, "Proc" unless `Except` says otherwise.
class TableBuilder {
 public:
  TableBuilder(std::string prefix, const char* methods) : prefix_(std::move(prefix)), procs_(Parse(methods)) {}

  TableBuilder& InsertAfter(std::string_view method, const char* methods) {
    const auto added = Parse(methods);
    procs_.insert(Find(method) + 1, added.begin(), added.end());
    return *this;
  }

  TableBuilder& Remove(const char* methods) {
    for (const ZUTProcName& name : Parse(methods)) procs_.erase(Find(name.method));
    return *this;
  }

  TableBuilder& Except(std::string_view method, std::string procedure) {
    Find(method)->procedure = std::move(procedure);
    return *this;
  }

  ZUTInterface Named(std::string name) const { return {std::move(name), procs_}; }

 private:
  std::vector<ZUTProcName> Parse(const char* methods) const {
    std::vector<ZUTProcName> procs;
    std::istringstream words(methods);
    for (std::string method; words >> method;) {
      const bool onHelper = std::ranges::any_of(kHelperObjects, [&](auto name) { return method.starts_with(name); });
      procs.push_back({method, (onHelper ? "SV" : prefix_) + method + "Proc"});
    }
    return procs;
  }

  std::vector<ZUTProcName>::iterator Find(std::string_view method) {
    return std::ranges::find(procs_, method, &ZUTProcName::method);
  }

  std::string prefix_;
  std::vector<ZUTProcName> procs_;
};

TableBuilder FirstFontDictTable() {
  return TableBuilder("SVFontDict", kFontDictMethods)
      .Except("Type3FontInfoNewBBoxMatrix", "SVType3FontInfoNewBBoxMatrixProcV2")
      .Except("Type3FontInfoGetNthGlyphInfo", "SVType3FontInfoGetNthGlyphInfo")
      .Except("CSSFontDescriptionsGetNthFontDescription", "CSSFontDescriptionsGetNthFontDescriptionProc")
      .Except("NewFont", "SVFontDictNewFontProcV2")
      .Except("NewSubstituteFont", "SVFontDictNewSubstituteFontProcV2")
      .Except("IdentifyBYOF", "SVFontDictIdentifyBYOF");
}

}  // namespace

const ZUTInterface& SVBaseInterface() {
  static const auto table = TableBuilder("SVBase", "AddRef Release").Named("SVBaseInterface");
  return table;
}

const ZUTInterface& SVFamilyListInterface() {
  static const auto table =
      TableBuilder("SVFamilyList", "NewList SameBucket GetNumFamilies FindFamilyIndex GetNthFamily")
          .Except("GetNumFamilies", "SVFamilyListGetNumFamsProc")
          .Named("SVFamilyListInterface");
  return table;
}

const ZUTInterface& SVFontSetInterface() {
  static const auto table = TableBuilder("SVFontSet", kFontSetMethods)
                                .Except("NewProc", "SVFontSetNewProc")
                                .Except("NewProcLink", "SVFontSetNewProcLink")
                                .Except("AddSystemFontSet", "SVFontSetAddSystemProc")
                                .Named("SVFontSetInterface");
  return table;
}

const ZUTInterface& SVFontDictInterface() {
  static const auto table = FirstFontDictTable().Named("SVFontDictInterface");
  return table;
}

const ZUTInterface& SVFontDictInterfaceV2() {
  static const auto table =
      FirstFontDictTable()
          .Remove("HasSVGOTGlyphs HasSVGOTDescForGlyph HasSBIX HasSBIXDescForGlyph GetCpalDesc")
          .Remove("GetNumWritingScripts GetNthWritingScript ConvertToType3")
          .InsertAfter("GetFontName", "GetPSNameFromStyleName GetFontVersion")
          .InsertAfter("GetItalicTogglePSName", "GetFamilyPrefix")
          .InsertAfter("GetStylisticSetName",
                       "SetFontWarningCallback GetDVFromPSName GetBoldTogglePSNameV2 GetItalicTogglePSNameV2")
          .InsertAfter("GetUnitsPerEm", "GetCapHeight")
          .InsertAfter("GetUnicodeCMapNameAsRZNComponent", "SupportsOTVar")
          .InsertAfter("GetNthDesignAxesName",
                       "GetNthOTVDesignAxisName IsNthOTVDesignAxisHidden GetNumOTVNamedInstances "
                       "GetNthOTVNamedInstance AddOTVCustomNamedInstance RemoveOTVCustomNamedInstance")
          .InsertAfter("FontValuesSetFullName",
                       "GetFontTable GetFontInstallTime GetFontWeight GetFontWidth GetFontXHeight GetFontContrast")
          .Except("NewFont", "SVFontDictNewFontProcV3")
          .Except("NewSizedStreamFont", "SVFontDictNewSizedStreamFontProcV2")
          .Except("GetFontName", "SVFontDictGetFontNameProcV2")
          .Except("GetStyleName", "SVFontDictGetStyleNameProcV2")
          .Except("GetFullName", "SVFontDictGetFullNameProcV2")
          .Except("GetDVFromPSName", "SVFontDictGetDVFromPSNameProcV2")
          .Except("GetBoldTogglePSNameV2", "SVFontDictGetBoldTogglePSNameProcV2")
          .Except("GetItalicTogglePSNameV2", "SVFontDictGetItalicTogglePSNameProcV2")
          .Named("SVFontDictInterfaceV2");
  return table;
}
