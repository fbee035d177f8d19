#pragma once

#include "common/Date.h"
#include "engine/Bond.h"
#include "engine/DaysPerYear.h"

#include <cstddef>

namespace renditor {

// The flows being summed while the events are made, in the order they are
// listed, as a pass over the list would sum them: one group per run of events
// sharing a date. The open group's sums are held here and written out when the
// next group opens or the events end, into vectors already sized for the most
// groups the bond can have; an event costs a few instructions.
struct Bond::FlowSums {
    // Into the bond's flows.
    explicit FlowSums(Bond& bond)
        : FlowSums(bond.TempiFlussi.data(), bond.FlussiLordi.data(), bond.FlussiNetti.data(),
                   bond.m_dataOperazione) {}
    // Into other vectors of the same groups, such as a linked bond's real flows.
    FlowSums(double* tempi, double* lordi, double* netti, Date dataOperazione)
        : tempi(tempi), lordi(lordi), netti(netti), dataOperazione(dataOperazione) {}

    double* tempi;
    double* lordi;
    double* netti;
    Date dataOperazione;
    std::size_t groups = 0;
    Date lastGroup;
    double lordo = 0.0;
    double netto = 0.0;
    double pagatoDataOperazione = 0.0;

    // Opens a group for an event on `data` unless the open one has its date.
    void openGroup(Date data) {
        if (groups != 0 && data == lastGroup)
            return;
        close();
        lastGroup = data;
        tempi[groups] = Date::daysBetween(dataOperazione, data) / DaysPerYear;
        lordo = 0.0;
        netto = 0.0;
        ++groups;
    }

    // Writes out the open group's sums.
    void close() {
        if (groups != 0) {
            lordi[groups - 1] = lordo;
            netti[groups - 1] = netto;
        }
    }

    void add(Date data, double amount, bool contanti) {
        if (data == dataOperazione)
            pagatoDataOperazione += amount;
        openGroup(data);
        if (contanti)
            lordo += amount;
        netto += amount;
    }

    // The two events of a coupon, its cash and then its tax, as add would sum them.
    void addCoupon(Date data, double coupon, double tax) {
        if (data == dataOperazione) {
            pagatoDataOperazione += coupon;
            pagatoDataOperazione += -tax;
        }
        openGroup(data);
        lordo += coupon;
        netto = netto + coupon + -tax;
    }
};

} // namespace renditor
