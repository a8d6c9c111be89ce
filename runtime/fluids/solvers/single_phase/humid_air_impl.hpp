// Humid air in the single-phase solvers: fluid nodes of "AIRW" carry water
// vapour (humidity ratio w = FSPHUM, kg vapour per kg dry air, also in FQUAL;
// relative humidity FPHI). The vapour moves with the mass flows, condenses
// on thermal nodes colder than the dew point of the air (rate WFN per fluid
// node, taken out of the node's mass balance; latent heat WND per thermal
// node, given to the thermal schemes), and leaves through the sinks FWVSNK.
//
//   FTAIRW          is there humid air at all
//   HUMRSP, HUMFSP  conversions (relative humidity / humidity ratio /
//                   vapour mass fraction x = w / (1 + w))
//   SFMCON          condensation and sinks in the mass sources
//   CNDNSE          condensation rates and latent heats
//   WVMCON          one sweep of the vapour mass balance
//   HMDIPT, HMDNTF  the humidity solution of one step, half-implicit
//                   (FLTMTS, FLTNTS) and explicit (FLTNTF)
//
// 0.6221 is the ratio of the molar masses of water and dry air.
#pragma once

#include "store/block.hpp"
#include "store/span1.hpp"
#include "store/store.hpp"

namespace tnet {

// True when the fluid of any of the NFN fluid nodes is "AIRW".
[[nodiscard]] bool FTAIRW(const Block<Name24>& FTYPE, int NFN);

// For every "AIRW" node, with psat the absolute saturation pressure of water
// at FTEMP and P = FPRESS + PABS: MODE != 0, FSPHUM := 0.6221 pv/(P - pv)
// with pv = FPHI psat; MODE = 0, FPHI := FSPHUM P/(psat (FSPHUM + 0.6221)).
void HUMRSP(const Block<double>& FPRESS, const Block<Name24>& FTYPE, int NFN, int NND, double PABS, int MODE,
            const Block<double>& FTEMP, Block<double>& FPHI, Block<double>& FSPHUM);

// MODE = 0: X := W/(W + 1); otherwise W := X/(1 - X), 0 when X is not above
// 0 and 1.0E15 when X is 1 or more. Over all N nodes, whatever their fluid.
void HUMFSP(int N, int MODE, Span1<double> X, Span1<double> W);

// For every "AIRW" node: MODE 1, FQUAL := FSPHUM; MODE 2, FQUAL := FSPHUM
// and FMSOR -= WFN + FWVSNK; any other MODE, FMSOR += WFN + FWVSNK. Modes 2
// and 3 bracket the hydraulic solution and pair exactly.
void SFMCON(const Block<Name24>& FTYPE, Span1<const double> WFN, int NFN, int MODE,
            const Block<double>& FSPHUM, const Block<double>& FWVSNK, Block<double>& FMSOR,
            Block<double>& FQUAL);

// Condensation of every "AIRW" node on the thermal nodes it is joined to by
// GL conductors and that lie below its dew point: WND := the latent heat on
// each thermal node; WFN(i) := R^2 rate + (1 - R^2) WFN(i) for every fluid
// node.
void CNDNSE(double R, const Block<Name24>& FTYPE, const Block<double>& GLIN, int NGL, int NFN, int NND,
            double PABS, const Block<double>& FSPHUM, const Block<double>& TEMP, Span1<double> WFN,
            Span1<double> WND, int LFCSEQ, const Block<double>& FPRESS, const Block<int>& FCSEQ,
            const Block<int>& FCSP, const Block<char>& STATUS, const Block<double>& FTEMP);

// One sweep of the vapour mass balance of every fluid node over DTIMEU into
// VAPFN from VAPF0: half-implicit when IMPL is 1 (reading the VAPFN of nodes
// already swept), explicit when 0.
void WVMCON(double DTIMEU, Span1<const double> VOLC, const Block<char>& FLST, int LFCSEQ,
            const Block<double>& FMSOR, const Block2<int>& FNPAIR, const Block<char>& FLSTT,
            const Block<int>& FCSEQ, const Block<int>& FCSP, const Block<double>& FWSOR, int IMPL,
            const Block<double>& FMFLO, Span1<const double> WFN, Span1<const double> VAPF0, int NFC, int NFN,
            int NND, const Block<char>& STATUS, Span1<const double> RHOF, const Block<double>& FVOL,
            const Block<double>& FWVSNK, Span1<double> VAPFN);

// The half-implicit humidity solution of one step: passes of VARIABLES1
// ("HUMID"), WVMCON, the conversions and CNDNSE (relaxed by DAMPM) until the
// sum of the vapour fractions changes by at most 1.0E-5 relative, or NLOOP
// passes (then one WARNING per solver run). SOLTYP stays "HUMID".
void HMDIPT(double DAMPM, double DTIMEU, Span1<const double> VOLC, const Block<char>& FLST, int LFCSEQ,
            const Block<double>& FMSOR, const Block2<int>& FNPAIR, const Block<char>& FLSTT,
            const Block<double>& FPRESS, const Block<int>& FCSEQ, const Block<int>& FCSP,
            const Block<Name24>& FTYPE, const Block<double>& FWSOR, const Block<double>& GLIN,
            const Block<double>& FMFLO, int NFC, int NGL, int NFN, int NND, const Block<char>& STATUS,
            double PABS, Span1<const double> RHOF, const Block<double>& TEMP, const Block<double>& FTEMP,
            const Block<double>& FVOL, const Block<double>& FWVSNK, Block<double>& FSPHUM, Span1<double> WFN,
            Block<double>& FPHI, Span1<double> WND, Span1<double> VAPFN, Span1<double> VAPF0);

// The explicit humidity solution of one step: one VARIABLES1 ("HUMID"),
// WVMCON explicit, the conversions and CNDNSE with R = 1. SOLTYP stays
// "HUMID".
void HMDNTF(double DTIMEU, Span1<const double> VOLC, const Block<char>& FLST, int LFCSEQ,
            const Block<double>& FMSOR, const Block2<int>& FNPAIR, const Block<char>& FLSTT,
            const Block<double>& FPRESS, const Block<int>& FCSEQ, const Block<int>& FCSP,
            const Block<Name24>& FTYPE, const Block<double>& FWSOR, const Block<double>& GLIN,
            const Block<double>& FMFLO, int NFC, int NGL, int NFN, int NND, const Block<char>& STATUS,
            double PABS, Span1<const double> RHOF, const Block<double>& TEMP, const Block<double>& FTEMP,
            const Block<double>& FVOL, const Block<double>& FWVSNK, Block<double>& FSPHUM, Span1<double> WFN,
            Block<double>& FPHI, Span1<double> WND, Span1<double> VAPFN, Span1<double> VAPF0);

namespace fluid {

// The humid-air start of a time loop's run, after it zeroed WFN and WND:
// HUMRSP (mode 1), SFMCON (mode 1) and, with thermal nodes, CNDNSE with
// R = 1; it also makes HMDIPT's non-convergence WARNING due once more for
// this run. Call only when the humid-air flag is set.
void start_humid_air(Span1<double> WFN, Span1<double> WND);

// FQUAL := FSPHUM for every "AIRW" node (after HMDIPT or HMDNTF).
void humidity_to_quality();

}  // namespace fluid
}  // namespace tnet
