// The single-phase fluid-loop solvers FLTMTS (thermal macro-steps split
// into fluid sub-steps), FLTNTF (one explicit common step at the stability
// limit) and FLTNTS (one common step iterated forward-backward), offered to
// model code. Their files:
//   fltmts.cpp    the entries FLTMTS, FLTNTF, FLTNTS: settings, work storage,
//                 the first step, the start-up and the hand-over to the loop;
//   csghyd.cpp    the start-up CSGHYD (FLTMTS), FFCSGM (FLTNTF, FLTNTS) and
//                 the conductance sum SFGSM of their stability search;
//   flsitm.cpp    FLSITM, the split-step time loop, and its step manager FMTIME;
//   fltfit.cpp    FLTFIT, FLTSIT, the common-step time loops, and their step
//                 manager FSTIME;
//   single_phase_steps.cpp  step sizing, acceptance and end-of-run reports
//                 of the loops (single_phase_impl.hpp);
//   thermal nodes (thermal_schemes_impl.hpp): fltnmt.cpp FLTNMT, FSTSTB,
//                 SFWBKT, SETTMP; fltnex.cpp FLTNEX, FSTNEW, FSTDIF;
//                 fltnim.cpp FLTNIM, STSTAB, SFBKTS; thermal_nodes.cpp what
//                 they share (thermal_nodes_impl.hpp), FSTARH, AADDR2,
//                 ASUBR2, GTMXDF (the tied groups of the thermal passes
//                 are common/tied_passes.hpp);
//   fluid nodes (fluid_schemes_impl.hpp): fluid_node_properties.cpp SNFE,
//                 SCPRHO, SGMCIM; fluid_implicit.cpp SFSTAB, SFCALC, SNEWTF,
//                 SFWBKF, SFBKFS; fluid_explicit.cpp FSFDIF, FSTARF (their
//                 shared balance step in heat_balance_impl.hpp);
//   hydraulics (hydraulics_impl.hpp): fpntrs.cpp FPNTRS, FHDYAR; flhycf.cpp
//                 FLHYCF, SFMOFL, FAMATY; flhysl.cpp FLHYSL, FLHYAS;
//                 flmsfl.cpp FLMSFL; courant.cpp SGCOUR, SGCOIM;
//   time_lag.cpp  the transport time lag GHIINI, SGNODM, SGTDEL, its state
//                 TimeLag (time_lag_impl.hpp);
//   humid air (humid_air_impl.hpp): humid_air.cpp FTAIRW, HUMRSP, HUMFSP,
//                 SFMCON; cndnse.cpp CNDNSE; wvmcon.cpp WVMCON; hmdipt.cpp
//                 HMDIPT, HMDNTF.
// The services both kinds of fluid solver use are in ../common/.
#pragma once

namespace tnet {

void FLTMTS();
void FLTNTF();
void FLTNTS();

}  // namespace tnet
