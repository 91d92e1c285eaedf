// A trim on a face, a layer (of a trim, or bonded to a shell's plate) and a leak of a shell as
// automation objects. These are no elements of the tree: each object names the face or shell
// that holds its item and looks the item up there on every call, so that a client that keeps an
// object of a layer, trim or leak that has since been deleted (or whose face was replaced, or
// whose document closed) gets 4/11913 instead of reaching freed memory. The objects belong to
// the client and go with its last reference; the items stay in the database.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QString>

#include <memory>

class CMElement;
class CRevoDocAuto;
class CZoLeak;
class CZoTrim;
class CZoTrimLayer;
class CZoTrimMap;
class CZoTrimMapSet;

/// What the three share: the document and the element (face or shell) that holds the item.
class CZoTrimItemAuto : public CAutoObject {
public:
    CZoTrimItemAuto(CRevoDocAuto* owner, CMElement* holder);

protected:
    /// The holder when it and the document are still there; raises 4/11913 otherwise.
    CMElement* Holder() const;
    /// Marks the document changed after an edit.
    void MarkModified() const;
    CRevoDocAuto* Owner() const { return m_pOwner; }
    [[noreturn]] static void ThrowGone();

private:
    std::shared_ptr<const bool> m_alive;
    CRevoDocAuto* m_pOwner;
    CMElement* m_pHolder;
    quint64 m_holderLife; // tells the holder from a later element at its address
};

class CZoTrimAuto : public CZoTrimItemAuto {
    DECLARE_AUTO_CLASS()
public:
    CZoTrimAuto(CRevoDocAuto* owner, CZoTrimMap* face, CZoTrim* trim);

    /// The trim when its face still holds it; raises 4/11913 otherwise.
    CZoTrim* Trim() const;

    // --- members, in table order ---------------------------------------------------------------
    int LayerCount() const;                   // 1
    CAutoObject* Layer(int i);                // 2: 3/11902 (1) outside the layers
    void DeleteLayer(int i);                  // 3
    void DeleteAllLayers();                   // 4
    double AppliedArea() const;               // 5: share of the shell's area
    bool UserDefinedFlag() const;             // 6: given by spectra, not computed from layers
    double IL(int band) const;                // 7: dB; -307 when the trim has no IL function
    int DampingLayerCount() const;            // 8: base layers after the plate
    CAutoObject* DampingLayer(int i);         // 9
    void DeleteDampingLayer(int i);           // 10

private:
    CZoTrimMap* Face() const;
    CZoTrim* m_pTrim;
};

class CZoTrimLayerAuto : public CZoTrimItemAuto {
    DECLARE_AUTO_CLASS()
public:
    /// `holder` is the face whose trims hold the layer, or the shell whose plate it is bonded to.
    CZoTrimLayerAuto(CRevoDocAuto* owner, CMElement* holder, CZoTrimLayer* layer);

    CZoTrimLayer* Layer() const;

    // --- members, in table order ---------------------------------------------------------------
    QString TypeString() const;               // 1: the identity lines, separated by line feeds
    double Thickness() const;                 // 2: m

private:
    CZoTrimLayer* m_pLayer;
};

class CZoLeakAuto : public CZoTrimItemAuto {
    DECLARE_AUTO_CLASS()
public:
    CZoLeakAuto(CRevoDocAuto* owner, CZoTrimMapSet* shell, CZoLeak* leak);

    CZoLeak* Leak() const;

    // --- members, in table order ---------------------------------------------------------------
    QString Name() const;                     // 1
    double Area() const;                      // 2: the open area (m^2) of the leak's dimensions

private:
    CZoLeak* m_pLeak;
};
