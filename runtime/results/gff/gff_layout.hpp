// The GFF file's layout as data: the seven record types in their fixed
// order, when each is present, its comment, and its attributes with their
// types and value maps. The header (GHEADB) declares from this table and the
// data block (GRECDB) numbers its record types from the same table, so that
// every data line carries its type's header number.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace tnet::gff {

enum class AttributeType { Float, Integer, String };
inline constexpr std::string_view type_word(AttributeType t) {
  return t == AttributeType::Float ? "FLOAT" : t == AttributeType::Integer ? "INTEGER" : "STRING";
}

// The value map of an attribute: none, one line per submodel (value m, the
// path of submodel m), or fixed texts numbered from 1.
enum class MapKind { None, Models, Fixed };

struct Attribute {
  std::string_view name;
  AttributeType type;
  MapKind map = MapKind::None;
  std::span<const std::string_view> texts = {};  // MapKind::Fixed: value i is texts[i - 1]
};

// The block flags of a file (lblks): 1 all groups, 2 NODES, 3 CONDUCTORS,
// 4 CONSTANTS.
inline constexpr int kBlockFlags = 4;
enum class Group : int { Nodes = 2, Conductors = 3, Constants = 4 };

// What a record type needs of the model besides its group's flag.
enum class Needs { Nothing, FluidNodes, IntegerConstants, RealConstants, TextConstants };

enum class RecordKind : int {
  ThermalNode = 0,
  ThermalConductor,
  FluidNode,
  FluidConductor,
  IntegerConstant,
  RealConstant,
  TextConstant
};
inline constexpr int kRecordKinds = 7;

struct RecordType {
  RecordKind kind;
  std::string_view name;
  Group group;
  Needs needs;
  std::string_view comment;  // a comment line before its "Record" line; empty: none
  std::span<const Attribute> attributes;
  bool spare_entities;  // the user defined entities follow the attributes
};

namespace layout_detail {
using T = AttributeType;
using M = MapKind;
inline constexpr std::array<std::string_view, 4> kThermalTypes{"D", "B", "X", "C"};
inline constexpr std::array<std::string_view, 11> kFluidTypes{"F", "J", "R", "H", "U", "I",
                                                              "O", "Q", "S", "V", "K"};
inline constexpr std::array<std::string_view, 4> kThermalConductorTypes{"GL", "GR", "GF", "GV"};
inline constexpr std::array<std::string_view, 5> kFluidConductorTypes{"GL", "GR", "GF", "GP", "M"};
inline constexpr std::array<std::string_view, 2> kStatuses{"A", "I"};

inline constexpr std::array<Attribute, 21> kThermalNode{{
    {"Time", T::Float},
    {"Model_Name", T::Integer, M::Models},
    {"Node_Number", T::Integer},
    {"Type", T::Integer, M::Fixed, kThermalTypes},
    {"Label", T::String},
    {"Temperature", T::Float},
    {"Capacitance", T::Float},
    {"Total_Albedo_Heat_Source", T::Float},
    {"Total_Earth_Heat_Source", T::Float},
    {"Total_Internal_Heat_Source", T::Float},
    {"Total_Solar_Heat_Source", T::Float},
    {"Total_Rest_Heat_Source", T::Float},
    {"Area", T::Float},
    {"Solar_Absorptivity", T::Float},
    {"Infra-Red_Emissivity", T::Float},
    {"Incident_Albedo_Heat_Source", T::Float},
    {"Incident_Earth_Heat_Source", T::Float},
    {"Incident_Solar_Heat_Source", T::Float},
    {"X_Coordinate", T::Float},
    {"Y_Coordinate", T::Float},
    {"Z_Coordinate", T::Float},
}};

inline constexpr std::array<Attribute, 29> kFluidNode{{
    {"Time", T::Float},
    {"Model_Name", T::Integer, M::Models},
    {"Node_Number", T::Integer},
    {"Type", T::Integer, M::Fixed, kFluidTypes},
    {"Label", T::String},
    {"Temperature", T::Float},
    {"Heat_Transfer_Area", T::Float},
    {"Equivalent_Diameter", T::Float},
    {"Length", T::Float},
    {"Static_Pressure", T::Float},
    {"Specific_Enthalpy", T::Float},
    {"Wall_Surface_Roughness", T::Float},
    {"Internal_Heat_Source", T::Float},
    {"Mass_Source", T::Float},
    {"Specific_Enthalpy_Of_Mass_Source", T::Float},
    {"Temperature_Of_Mass_Source", T::Float},
    {"X_Coordinate", T::Float},
    {"Y_Coordinate", T::Float},
    {"Z_Coordinate", T::Float},
    {"Vapour_Quality", T::Float},
    {"Cross-sectional_Flow_Area", T::Float},
    {"Nodal_Volume", T::Float},
    {"Relative_Humidity", T::Float},
    {"Mass_Source_Specific_Humidity", T::Float},
    {"Node_Compliance", T::Float},
    {"Partial_Derivative_@V/@t", T::Float},
    {"Fluid_Type", T::String},
    {"Flow_Regime", T::String},
    {"Fluid_State_Descriptor", T::String},
}};

// The conductor attributes of both conductor record types, by their type map.
template <const auto& kTypes>
inline constexpr std::array<Attribute, 10> kConductor{{
    {"Time", T::Float},
    {"Type", T::Integer, M::Fixed, kTypes},
    {"Model_Name_For_Conductors", T::Integer, M::Models},
    {"Model_Name_From_Node", T::Integer, M::Models},
    {"From_Node", T::Integer},
    {"Model_Name_To_Node", T::Integer, M::Models},
    {"To_Node", T::Integer},
    {"Sequence_Number", T::Integer},
    {"Value", T::Float},
    {"Status", T::Integer, M::Fixed, kStatuses},
}};

inline constexpr std::array<Attribute, 4> kIntegerConstant{{
    {"Time", T::Float},
    {"Model_Name", T::Integer, M::Models},
    {"Integer_User_Constant_Name", T::String},
    {"Value", T::Integer},
}};
inline constexpr std::array<Attribute, 4> kRealConstant{{
    {"Time", T::Float},
    {"Model_Name", T::Integer, M::Models},
    {"Real_User_Constant_Name", T::String},
    {"Value", T::Float},
}};
inline constexpr std::array<Attribute, 4> kTextConstant{{
    {"Time", T::Float},
    {"Model_Name", T::Integer, M::Models},
    {"Character_User_Constant_Name", T::String},
    {"Value", T::String},
}};
}  // namespace layout_detail

// The record types in their fixed order.
inline constexpr std::array<RecordType, kRecordKinds> kRecordTypes{{
    {RecordKind::ThermalNode, "Thermal_Node", Group::Nodes, Needs::Nothing, "", layout_detail::kThermalNode,
     true},
    {RecordKind::ThermalConductor, "Thermal_Conductor", Group::Conductors, Needs::Nothing,
     "We only output 1 of the pairs of 2-way conductors",
     layout_detail::kConductor<layout_detail::kThermalConductorTypes>, false},
    {RecordKind::FluidNode, "Fluid_Node", Group::Nodes, Needs::FluidNodes, "", layout_detail::kFluidNode,
     true},
    {RecordKind::FluidConductor, "Fluid_Conductor", Group::Conductors, Needs::FluidNodes,
     "For GL/GR/GF, From_Node is the Fluid node",
     layout_detail::kConductor<layout_detail::kFluidConductorTypes>, false},
    {RecordKind::IntegerConstant, "Integer_User_Constant", Group::Constants, Needs::IntegerConstants, "",
     layout_detail::kIntegerConstant, false},
    {RecordKind::RealConstant, "Real_User_Constant", Group::Constants, Needs::RealConstants, "",
     layout_detail::kRealConstant, false},
    {RecordKind::TextConstant, "Character_User_Constant", Group::Constants, Needs::TextConstants, "",
     layout_detail::kTextConstant, false},
}};

// The spare-entity block of the node record types.
inline constexpr std::string_view kSpareEntitiesComment = "Spare Nodal Entities";

// What decides which record types a file holds.
struct Presence {
  std::span<const int> blocks;  // lblks, 4 flags
  int fluid_nodes = 0;          // FLAGS word 32
  int integer_constants = 0;    // FLAGS word 7
  int real_constants = 0;       // FLAGS word 6
  int text_constants = 0;       // FLAGS word 9
};

// True when the file holds record type t: its group's flag or the "all
// groups" flag is set and the model has what the type needs.
inline bool present(const RecordType& t, const Presence& p) {
  if (p.blocks[0] == 0 && p.blocks[static_cast<std::size_t>(t.group) - 1] == 0) return false;
  switch (t.needs) {
    case Needs::Nothing:
      return true;
    case Needs::FluidNodes:
      return p.fluid_nodes > 0;
    case Needs::IntegerConstants:
      return p.integer_constants > 0;
    case Needs::RealConstants:
      return p.real_constants > 0;
    case Needs::TextConstants:
      return p.text_constants > 0;
  }
  return false;
}

}  // namespace tnet::gff
