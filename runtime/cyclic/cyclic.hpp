// The cyclic driver: SOLCYC repeats a transient thermal solver (and the
// fluid-loop solvers it runs) over one period until two consecutive periods
// end alike; the rates of change it compares, LPDTTM for thermal nodes and
// LFDTTM for fluid nodes, and its cycle report LPRCYC.
#pragma once

#include <string_view>

#include "store/block.hpp"

namespace tnet {

// The rate of change of thermal node NODE (0 unless it is a diffusion node
// with a capacitance), from SCNDHF's heat flows and the node's loads.
void LPDTTM(const Block<double>& TEMP, const Block<double>& FTEMP, const Block<double>& CAP,
            const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int LNCSEQ,
            const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST, int NDGF, int NDGL,
            int NDGR, int NDN, int NDFN, int N, int NODE, const Block<char>& STATUS, const Block<int>& NCSEQ,
            const Block<int>& NCSP, const Block<double>& QALB, const Block<double>& QEAR,
            const Block<double>& QINT, const Block<double>& QRES, const Block<double>& QSOL, double STEFAN,
            double TABS, double& RATE);

// The rate of change of fluid node J (1..NFN; node number N + J) of fluid
// index IFLUID: the heat flows into it (mass source, active links flowing
// in through FGM, GL, GR and GF couplings) and FQSOR over rho cp FVOL;
// 1.0E20 when that heat capacity is 0, 0 for a node of status "H", "K" or
// "R". NDGF, NDGL, NDGR, NDFN, NDFC and NDN only dimension the blocks.
void LFDTTM(const Block<char>& FLST, int LFCSEQ, const Block<double>& FMSOR, const Block2<int>& FNPAIR,
            const Block<char>& FLSTT, const Block<double>& FPRESS, const Block<int>& FCSEQ,
            const Block<int>& FCSP, const Block<double>& FQSOR, const Block<double>& FRSOR, int IFLUID,
            const Block<double>& GFLO, const Block<char>& GFST, const Block<double>& GLIN,
            const Block<double>& FGM, const Block<char>& GLST, const Block<double>& GRAD,
            const Block<char>& GRST, int NDGF, int NDGL, int NDGR, int NDFN, int NDFC, int NDN,
            const Block<double>& FMFLO, int N, int J, const Block<char>& STATUS, const Block<double>& FQUAL,
            double STEFAN, const Block<double>& TEMP, double TABS, const Block<double>& FTEMP,
            const Block<double>& FVOL, double& RATE);

// The cycle report: cycle ICYC, the largest temperature change DTMX at node
// NDT and the largest rate change DTDTMX at node NDTDT (0: not calculated).
void LPRCYC(double DTDTMX, int ICYC, int NDTDT, int NDT, double DTMX);

// Cyclic solution: the named transient solver run over PERIOD again and
// again until two consecutive periods end alike.
void SOLCYC(std::string_view SOLVER, double DTCRIT, double DTDTCRIT, double PERIOD, int MAXCYC,
            std::string_view ZLABEL, std::string_view OUTOPT);

}  // namespace tnet
