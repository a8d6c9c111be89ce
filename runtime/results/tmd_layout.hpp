// The TMD file's layout in one place: object names, string sizes, the
// dataset names, the chunking rules, the attribute-name tables with their
// entity codes, and the conductor status values. The writer builds the file
// from these and nothing else.
#pragma once

#include <array>
#include <string_view>

namespace tnet::results::layout {

// File-access chunk cache (raw data): bytes and preemption weight w0.
inline constexpr std::size_t kChunkCacheBytes = 134217728;
inline constexpr double kChunkCacheW0 = 1.0;

// Groups and their attributes, with the string sizes of the attributes.
inline constexpr const char* kAnalysisSet = "AnalysisSet1";
inline constexpr const char* kDataGroup = "DataGroup1";
inline constexpr const char* kDescription = "Description";
inline constexpr const char* kFileVersion = "FileVersion";
inline constexpr const char* kDate = "Date";
inline constexpr const char* kVersionAttr = "KORVEL_version";
inline constexpr const char* kTime = "Time";
inline constexpr int kModelNameSize = 24;
inline constexpr int kFileVersionSize = 5;
inline constexpr int kDateSize = 17;
inline constexpr int kSolutionDescriptionSize = 100;
inline constexpr int kVersionSize = 20;
inline constexpr int kTimeSize = 8;
inline constexpr std::string_view kFileVersionText = "01.00";
inline constexpr std::string_view kVersionText = "10.4.3";  // blank-padded to 20

// Strings of the node tables.
inline constexpr int kAttributeNameSize = 27;  // names cut to 27 characters
inline constexpr int kStringDataSize = 24;

// "models": compound of 24 + int + 2474 bytes.
inline constexpr const char* kModels = "models";
inline constexpr const char* kModelName = "modelName";
inline constexpr const char* kParentId = "parentId";
inline constexpr const char* kModelPath = "modelPath";
inline constexpr int kModelPathSize = 2474;

inline constexpr const char* kTimes = "times";
inline constexpr const char* kThermalNodes = "thermalNodes";
inline constexpr const char* kFluidNodes = "fluidNodes";
inline constexpr const char* kThermalRealAttributes = "thermalNodesRealAttributes";
inline constexpr const char* kThermalRealData = "thermalNodesRealData";
inline constexpr const char* kThermalStringAttributes = "thermalNodesStringAttributes";
inline constexpr const char* kThermalStringData = "thermalNodesStringData";
inline constexpr const char* kThermalIntegerAttributes = "thermalNodesIntegerAttributes";
inline constexpr const char* kThermalIntegerData = "thermalNodesIntegerData";
inline constexpr const char* kFluidRealAttributes = "fluidNodesRealAttributes";
inline constexpr const char* kFluidRealData = "fluidNodesRealData";
inline constexpr const char* kFluidStringAttributes = "fluidNodesStringAttributes";
inline constexpr const char* kFluidStringData = "fluidNodesStringData";
inline constexpr const char* kFluidIntegerAttributes = "fluidNodesIntegerAttributes";
inline constexpr const char* kFluidIntegerData = "fluidNodesIntegerData";

// Conductor tables and data, by kind GL, GR, GF, GV; M and GP share a table.
inline constexpr std::array<const char*, 4> kConductorTables = {"conductorsGL", "conductorsGR",
                                                                "conductorsGF", "conductorsGV"};
inline constexpr std::array<const char*, 4> kConductorData = {"conductorDataGL", "conductorDataGR",
                                                              "conductorDataGF", "conductorDataGV"};
inline constexpr const char* kLinkTable = "conductorsM_GP";
inline constexpr const char* kLinkDataM = "conductorDataM";
inline constexpr const char* kLinkDataGP = "conductorDataGP";
inline constexpr int kConductorColumns = 4;  // from id, to id, sequence, submodel
inline constexpr int kConductorPair = 2;     // value, status value

// Conductor status values.
inline constexpr double kStatusOn = 1.0;  // letter "A"
inline constexpr double kStatusOther = -2.0;

// Chunking: "times" and the data datasets by one output time. Each output
// time reopens the file, flushes its rows before writing the time that
// lists them, and closes the file; with a chunk per output time an output
// only adds chunks and never rewrites a compressed chunk that holds an
// output already on disk: a run killed during an output keeps every output
// written before. Rows of data by 1000, name lists and node tables by 10,
// the conductor tables (tens of thousands of rows, each chunk compressed on
// its own) by 1000.
inline constexpr int kTimeChunk = 1;
inline constexpr int kDataTimeChunk = 1;
inline constexpr int kRowChunk = 1000;
inline constexpr int kListChunk = 10;
inline constexpr int kConductorTableChunk = 1000;
inline constexpr int kDeflateLevel = 1;

// One fixed entry of an attribute-name list: the entity code that selects
// it and the name stored.
struct NamedCode {
  int code;
  std::string_view name;
};

// "thermalNodesRealAttributes": the real quantities of a thermal node.
inline constexpr std::array<NamedCode, 16> kThermalReal = {{
    {2, "Temperature"},
    {3, "Capacitance"},
    {4, "Total_Albedo_Heat_Source"},
    {5, "Total_Earth_Heat_Source"},
    {6, "Total_Internal_Heat_Source"},
    {7, "Total_Rest_Heat_Source"},
    {8, "Total_Solar_Heat_Source"},
    {9, "Area"},
    {10, "Solar_Absorptivity"},
    {11, "Infra-Red_Emissivity"},
    {12, "Incident_Albedo_Heat_Source"},
    {13, "Incident_Earth_Heat_Source"},
    {14, "Incident_Solar_Heat_Source"},
    {25, "X_Coordinate"},
    {26, "Y_Coordinate"},
    {27, "Z_Coordinate"},
}};

// "fluidNodesRealAttributes" (names beyond 27 characters are cut when
// stored).
inline constexpr std::array<NamedCode, 21> kFluidReal = {{
    {2, "Temperature"},
    {9, "Heat_Transfer_Area"},
    {15, "Equivalent_Diameter"},
    {16, "Length"},
    {17, "Static_Pressure"},
    {18, "Specific_Enthalpy"},
    {19, "Wall_Surface_Roughness"},
    {20, "Internal_Heat_Source"},
    {21, "Mass_Source"},
    {22, "Specific_Enthalpy_Of_Mass_Source"},
    {23, "Temperature_Of_Mass_Source"},
    {25, "X_Coordinate"},
    {26, "Y_Coordinate"},
    {27, "Z_Coordinate"},
    {28, "Vapour_Quality"},
    {30, "Cross-sectional_Flow_Area"},
    {31, "Nodal_Volume"},
    {32, "Relative_Humidity"},
    {33, "Mass_Source_Specific_Humidity"},
    {34, "Node_Compliance"},
    {35, "Partial_Derivative_@V/@t"},
}};

// String lists: "Type" always (code 0 below), then the selected codes.
inline constexpr int kAlways = 0;
inline constexpr int kCodeLabel = 1, kCodeFluidType = 24, kCodeFlowRegime = 29, kCodeFluidState = 36;
inline constexpr std::array<NamedCode, 2> kThermalString = {{{kAlways, "Type"}, {kCodeLabel, "Label"}}};
inline constexpr std::array<NamedCode, 5> kFluidString = {{
    {kAlways, "Type"},
    {kCodeLabel, "Label"},
    {kCodeFluidType, "Fluid_Type"},
    {kCodeFlowRegime, "Flow_Regime"},
    {kCodeFluidState, "Fluid_State_Descriptor"},
}};

// Conductor kind selection entries (0-based) and the entity codes 42-47.
inline constexpr int kSelGL = 0, kSelGR = 1, kSelGF = 2, kSelGV = 3, kSelM = 4, kSelGP = 5;
inline constexpr std::array<std::string_view, 6> kConductorKindNames = {"GL", "GR", "GF", "GV", "M", "GP"};

}  // namespace tnet::results::layout
