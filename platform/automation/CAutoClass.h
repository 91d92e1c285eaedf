// The member table of an automation class: an ordered list of methods and properties, each with
// its argument types, its result type and the function that serves it. A class's table continues
// its base class's table. A member's dispatch id is its position in its own class's table,
// counted from 1 (low word), and the number of steps from the object's class up to the class
// that declares it (high word); so the order of every table is part of the interface. Names are
// found ignoring case, the most derived table first, and the first entry of a name wins.
//
// Typed members are made from member functions; the argument and result types follow from the
// C++ types (short I2, int/long I4, unsigned UI4, float R4, double R8, bool BOOL, QString BSTR,
// a CAutoObject-derived pointer DISPATCH, QVariant VARIANT, QList<double>/QList<int>/QStringList/
// QVariantList arrays, QDoubleMatrix and the other matrices two-dimensional arrays). A VARIANT
// argument is optional: when the client leaves it out it arrives as an empty QVariant.
#pragma once

#include "automation/AutomationTypes.h"
#include "automation/CAutoObject.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

/// One entry of a member table.
struct CAutoMember {
    enum Kind { Method, Property };
    QString name;
    Kind kind = Method;
    /// The result of a method or property get, and the value type of a property put.
    VARTYPE vtResult = VT_EMPTY;
    /// Argument types in the order of the parameter list; VT_VARIANT marks an optional one.
    std::vector<VARTYPE> params;
    /// Serves a method or a property get; arguments arrive converted to `params`.
    std::function<QVariant(CAutoObject&, const QVariantList&)> call;
    /// Serves a property put (arguments, then the value); null for a read-only property.
    std::function<void(CAutoObject&, const QVariantList&, const QVariant&)> put;
    /// The member only reads: it neither changes, replaces nor saves what the server serves, so
    /// it may answer while another call runs or a dialog waits. A property get reads, a put never
    /// does; a method says so in its class's table (ReadMethod or WriteMethod), never by its name.
    bool reads = false;
    /// For a read that in some states must make what it answers (a function missing from the
    /// document): whether a call on this object would. The server then hands the call to its
    /// gate as a write. Null: the member reads in every state.
    std::function<bool(CAutoObject&)> writesWhen;
    /// When writesWhen holds, in words for the member tables of the documentation.
    QString writesWhenText;
};

/// How a C++ argument or result type travels.
template <class T, class Enable = void>
struct CAutoArg;

#define SEA_AUTO_ARG(Type, Vt)                                                                 \
    template <>                                                                                \
    struct CAutoArg<Type> {                                                                    \
        static constexpr VARTYPE vt = Vt;                                                      \
        static Type From(const QVariant& v) { return v.value<Type>(); }                       \
        static QVariant To(const Type& x) { return QVariant::fromValue(x); }                  \
    };
SEA_AUTO_ARG(short, VT_I2)
SEA_AUTO_ARG(int, VT_I4)
SEA_AUTO_ARG(unsigned int, VT_UI4)
SEA_AUTO_ARG(float, VT_R4)
SEA_AUTO_ARG(double, VT_R8)
SEA_AUTO_ARG(bool, VT_BOOL)
SEA_AUTO_ARG(QString, VT_BSTR)
SEA_AUTO_ARG(QList<double>, VT_ARRAY | VT_R8)
SEA_AUTO_ARG(QList<int>, VT_ARRAY | VT_I4)
SEA_AUTO_ARG(QStringList, VT_ARRAY | VT_BSTR)
SEA_AUTO_ARG(QVariantList, VT_ARRAY | VT_VARIANT)
SEA_AUTO_ARG(QDoubleMatrix, VT_ARRAY2D | VT_R8)
SEA_AUTO_ARG(QIntMatrix, VT_ARRAY2D | VT_I4)
SEA_AUTO_ARG(QStringMatrix, VT_ARRAY2D | VT_BSTR)
SEA_AUTO_ARG(QVariantMatrix, VT_ARRAY2D | VT_VARIANT)
#undef SEA_AUTO_ARG

template <>
struct CAutoArg<long> {
    static constexpr VARTYPE vt = VT_I4;
    static long From(const QVariant& v) { return v.toInt(); }
    static QVariant To(long x) { return QVariant(int(x)); }
};

template <>
struct CAutoArg<unsigned long> {
    static constexpr VARTYPE vt = VT_UI4;
    static unsigned long From(const QVariant& v) { return v.toUInt(); }
    static QVariant To(unsigned long x) { return QVariant(uint(x)); }
};

template <>
struct CAutoArg<QVariant> {
    static constexpr VARTYPE vt = VT_VARIANT;
    static QVariant From(const QVariant& v) { return v; }
    static QVariant To(const QVariant& x) { return x; }
};

template <class P>
struct CAutoArg<P*, std::enable_if_t<std::is_base_of_v<CAutoObject, P>>> {
    static constexpr VARTYPE vt = VT_DISPATCH;
    static P* From(const QVariant& v)
    {
        if (!v.isValid())
            return nullptr;
        if (v.userType() != qMetaTypeId<CAutoObject*>())
            throw COleException(DISP_E_TYPEMISMATCH);
        CAutoObject* obj = v.value<CAutoObject*>();
        P* p = dynamic_cast<P*>(obj);
        if (obj && !p)
            throw COleException(DISP_E_TYPEMISMATCH);
        return p;
    }
    static QVariant To(P* p)
    {
        return p ? QVariant::fromValue(static_cast<CAutoObject*>(p)) : QVariant();
    }
};

/// The parts of a member function type.
template <class F>
struct CAutoMemFn;
template <class T, class R, class... A>
struct CAutoMemFn<R (T::*)(A...)> {
    using Class = T;
    using Result = R;
    using Args = std::tuple<std::remove_cv_t<std::remove_reference_t<A>>...>;
    static constexpr std::size_t N = sizeof...(A);
};
template <class T, class R, class... A>
struct CAutoMemFn<R (T::*)(A...) const> : CAutoMemFn<R (T::*)(A...)> {};

class CAutoClass {
public:
    /// `name` names the class in messages; `base` is the table this one continues, or null.
    explicit CAutoClass(const QString& name, const CAutoClass* base = nullptr)
        : m_name(name), m_base(base) {}

    const QString& Name() const { return m_name; }
    const CAutoClass* Base() const { return m_base; }
    const std::vector<CAutoMember>& Members() const { return m_members; }

    /// Appends an entry made by hand.
    CAutoClass& Add(CAutoMember member);

    /// A method that only reads: it may answer while the server is busy or a dialog waits, so it
    /// must neither change, make, delete nor save anything a client or a window holds.
    template <class F>
    CAutoClass& ReadMethod(const QString& name, F fn)
    {
        return AddMethod(name, fn, true);
    }

    /// A method that may change what the server serves: refused while the server is busy.
    template <class F>
    CAutoClass& WriteMethod(const QString& name, F fn)
    {
        return AddMethod(name, fn, false);
    }

    /// Declares the member added last, a read, a write on the calls that find `test` (a member
    /// function of the class: no arguments, true when the call would make or keep something) true;
    /// `when` says when, for the documentation ("when the document has none").
    template <class F>
    CAutoClass& WritesWhen(F test, const QString& when)
    {
        using T = typename CAutoMemFn<F>::Class;
        static_assert(CAutoMemFn<F>::N == 0, "the test takes no arguments");
        CAutoMember& m = m_members.back();
        m.writesWhen = [test](CAutoObject& obj) { return bool((Self<T>(obj).*test)()); };
        m.writesWhenText = when;
        return *this;
    }

    /// A read-only property: setting it raises "Set not supported".
    template <class G>
    CAutoClass& Get(const QString& name, G get)
    {
        using M = CAutoMemFn<G>;
        CAutoMember m;
        m.name = name;
        m.kind = CAutoMember::Property;
        m.vtResult = ResultType<typename M::Result>();
        m.params = ParamTypes<typename M::Args>(std::make_index_sequence<M::N>{});
        m.call = Invoker<M>(get, std::make_index_sequence<M::N>{});
        m.reads = true;
        return Add(std::move(m));
    }

    /// A property with a setter; the setter takes the getter's arguments, then the value.
    template <class G, class P>
    CAutoClass& GetPut(const QString& name, G get, P put)
    {
        using MP = CAutoMemFn<P>;
        static_assert(MP::N == CAutoMemFn<G>::N + 1, "the setter takes the getter's arguments and the value");
        Get(name, get);
        m_members.back().put = PutInvoker<MP>(put, std::make_index_sequence<MP::N>{});
        return *this;
    }

    /// Every class entered with DECLARE_AUTO_CLASS in the libraries loaded so far, each once.
    static std::vector<const CAutoClass*> Registered();

    /// The dispatch id of `name` for an object of this class; DISPID_UNKNOWN when absent.
    DISPID GetIDOfName(const QString& name) const;
    /// The entry of a dispatch id for an object of this class; null when there is none.
    const CAutoMember* MemberOf(DISPID dispid) const;
    static DISPID MakeDispID(int level, int position) { return DISPID((level << 16) | position); }

private:
    template <class F>
    CAutoClass& AddMethod(const QString& name, F fn, bool reads)
    {
        using M = CAutoMemFn<F>;
        CAutoMember m;
        m.name = name;
        m.kind = CAutoMember::Method;
        m.vtResult = ResultType<typename M::Result>();
        m.params = ParamTypes<typename M::Args>(std::make_index_sequence<M::N>{});
        m.call = Invoker<M>(fn, std::make_index_sequence<M::N>{});
        m.reads = reads;
        return Add(std::move(m));
    }

    template <class R>
    static VARTYPE ResultType()
    {
        if constexpr (std::is_void_v<R>)
            return VT_EMPTY;
        else
            return CAutoArg<std::remove_cv_t<std::remove_reference_t<R>>>::vt;
    }

    template <class Tuple, std::size_t... I>
    static std::vector<VARTYPE> ParamTypes(std::index_sequence<I...>)
    {
        return {CAutoArg<std::tuple_element_t<I, Tuple>>::vt...};
    }

    template <class T>
    static T& Self(CAutoObject& obj)
    {
        T* self = dynamic_cast<T*>(&obj);
        if (!self)
            throw COleException(DISP_E_MEMBERNOTFOUND);
        return *self;
    }

    template <class M, class F, std::size_t... I>
    static std::function<QVariant(CAutoObject&, const QVariantList&)> Invoker(F fn, std::index_sequence<I...>)
    {
        using T = typename M::Class;
        using R = typename M::Result;
        using Args = typename M::Args;
        return [fn](CAutoObject& obj, const QVariantList& args) -> QVariant {
            T& self = Self<T>(obj);
            std::tuple<std::tuple_element_t<I, Args>...> values{
                CAutoArg<std::tuple_element_t<I, Args>>::From(args.value(int(I)))...};
            if constexpr (std::is_void_v<R>) {
                (self.*fn)(std::get<I>(values)...);
                return QVariant();
            } else {
                return CAutoArg<std::remove_cv_t<std::remove_reference_t<R>>>::To(
                    (self.*fn)(std::get<I>(values)...));
            }
        };
    }

    template <class M, class F, std::size_t... I>
    static std::function<void(CAutoObject&, const QVariantList&, const QVariant&)>
    PutInvoker(F fn, std::index_sequence<I...>)
    {
        using T = typename M::Class;
        using Args = typename M::Args;
        return [fn](CAutoObject& obj, const QVariantList& args, const QVariant& value) {
            T& self = Self<T>(obj);
            QVariantList all = args;
            all.append(value);
            std::tuple<std::tuple_element_t<I, Args>...> values{
                CAutoArg<std::tuple_element_t<I, Args>>::From(all.value(int(I)))...};
            (self.*fn)(std::get<I>(values)...);
        };
    }

    QString m_name;
    const CAutoClass* m_base;
    std::vector<CAutoMember> m_members;
};
