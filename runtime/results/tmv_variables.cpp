// The writer state: what the caller of the moment hands over, and the node
// list made from it.
#include <algorithm>

#include "model/selection.hpp"
#include "results/tmd_writer.hpp"
#include "results/tmd_writer_impl.hpp"
#include "store/run_state.hpp"

namespace tnet::results {

TmdRunState& tmd_state() { return run_state().tmd; }

TmdFileState& current_file() { return TmdThermalModelDataFile::file_state(tmd_state().tmv.fileindex); }

namespace TmvThermalModelVariables {

void tmvvariablesupdate(int model, std::span<const int> conductortypes, std::string_view description,
                        int fileindex, std::string_view caller, std::string_view jobdate,
                        std::string_view jobname, std::string_view jobtime, int nstringconsts, int nlinks,
                        int ngf, int ngl, int ngr, int ngv, int nintegerconsts, int nsubmodels, int nnf,
                        int nnt, std::span<const int> nodeattributes, int nrealconsts, TextList usernames,
                        int namesperkind, int nkinds, double time, int nstringusers, int nintegerusers,
                        int nrealusers, int conductorsflag, int constantsflag, int nodesflag,
                        std::string_view nodespec) {
  TmvState& v = tmd_state().tmv;
  v.submodelreference = model;
  std::copy_n(conductortypes.begin(), std::min<std::size_t>(conductortypes.size(), kConductorKinds),
              v.conductortypeflags.begin());
  v.description = description;
  v.fileindex = fileindex;
  v.mainroutine = caller;
  v.thejobdate = jobdate;
  v.thejobname = jobname;
  v.thejobtime = jobtime;
  v.numberofstringuserconstants = nstringconsts;
  v.numberofm_gps = nlinks;
  v.numberofgfs = ngf;
  v.numberofgls = ngl;
  v.numberofgrs = ngr;
  v.numberofgvs = ngv;
  v.numberofintegeruserconstants = nintegerconsts;
  v.numberofsubmodels = nsubmodels;
  v.numberoffluidnodes = nnf;
  v.numberofthermalnodes = nnt;
  v.nodeattributeflags.assign(nodeattributes.begin(), nodeattributes.end());
  v.numberofrealuserconstants = nrealconsts;
  v.namesperkind = namesperkind;
  const long long names =
      std::min<long long>(static_cast<long long>(namesperkind) * nkinds, usernames.size());
  v.userattributenames.assign(static_cast<std::size_t>(std::max(0LL, names)), FStr<kAttributeNameLength>());
  for (long long i = 1; i <= names; ++i)
    v.userattributenames[static_cast<std::size_t>(i - 1)] = usernames(i).view();
  v.currenttime = time;
  v.numuserstringattributes = nstringusers;
  v.numuserintegerattributes = nintegerusers;
  v.numuserrealattributes = nrealusers;
  v.wantconductorsflag = conductorsflag;
  v.wantconstantsflag = constantsflag;
  v.wantnodesflag = nodesflag;
  v.nodegroupspec = nodespec;
  v.nodegroupspeclength = static_cast<int>(std::min<std::size_t>(nodespec.size(), FStr<255>::size()));

  // The node list afresh: LSCHND's problems are its own messages, and the
  // list holds what it could select. The selection string keeps the
  // caller's length (cut to 255): a label is matched with its trailing
  // blanks, so padding it would select nothing.
  const int room = std::max(0, nnt) + std::max(0, nnf);
  v.selectednodes.assign(static_cast<std::size_t>(room), 0);
  v.numselectednodes = 0;
  if (nodesflag != 0) {
    int ierr = 0;
    LSCHND(model, room, "BOTH", 1, v.mainroutine.view(), model,
           v.nodegroupspec.view().substr(0, static_cast<std::size_t>(v.nodegroupspeclength)), ierr,
           v.selectednodes, v.numselectednodes);
  }
}

}  // namespace TmvThermalModelVariables

}  // namespace tnet::results
