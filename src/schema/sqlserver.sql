-- Business database of Velmora Tedarik on Microsoft SQL Server.
-- Run once on an empty database whose default collation is Turkish (code page
-- 1254), for example:  CREATE DATABASE VELMORA COLLATE Turkish_CI_AS
-- No foreign keys: TED_ID columns hold -1 for "no supplier" and deleting a
-- branch keeps its users; the program keeps the relations itself.

CREATE TABLE SUBELER (
    ID          int IDENTITY(1,1) NOT NULL CONSTRAINT PK_SUBELER PRIMARY KEY,
    SUBE        nvarchar(200) NULL,
    PASSW       nvarchar(200) NULL,
    BASKAGOR    bit NULL,
    BASKATEKRAR bit NULL
);

CREATE TABLE KULLANICILAR (
    ID     int IDENTITY(1,1) NOT NULL CONSTRAINT PK_KULLANICILAR PRIMARY KEY,
    ADI    nvarchar(50) NULL,
    SUBEID int NULL,
    YETKI  smallint NULL,
    PASSW  nvarchar(200) NULL
);
CREATE INDEX IX_KULLANICILAR_SUBEID ON KULLANICILAR (SUBEID);

CREATE TABLE TEDARIKCI (
    ID     int IDENTITY(1,1) NOT NULL CONSTRAINT PK_TEDARIKCI PRIMARY KEY,
    UNVAN  nvarchar(500) NULL,
    MAIL   nvarchar(500) NULL,
    MAIL2  nvarchar(500) NULL,
    GSM    nvarchar(10) NULL,
    ADRES  nvarchar(500) NULL,
    YONTEM nvarchar(4) NULL
);

CREATE TABLE URUNLER (
    ID        int IDENTITY(1,1) NOT NULL CONSTRAINT PK_URUNLER PRIMARY KEY,
    ADI       nvarchar(250) NULL,
    BIRIM     nvarchar(10) NULL,
    TED_ID    int NULL,
    DEPARTMAN nvarchar(100) NULL
);

CREATE TABLE SIPARIS (
    ID         int IDENTITY(1,1) NOT NULL CONSTRAINT PK_SIPARIS PRIMARY KEY,
    SUBEID     int NULL,
    TARIH      datetime NULL,
    TEKRARSAYI int NULL,
    NOTLAR     nvarchar(max) NULL,
    ISLENDI    bit NULL,
    SIPARISNO  nvarchar(100) NULL,
    KAYDEDEN   nvarchar(50) NULL,
    -- Made by the workstation for a new order and sent with each attempt to
    -- store it: a save repeated after its answer was lost finds its order.
    KAYITANAHTARI nvarchar(40) NULL
);
-- Unique where set; the program checks it before every insert and update.
CREATE UNIQUE INDEX UQ_SIPARIS_SIPARISNO ON SIPARIS (SIPARISNO) WHERE SIPARISNO IS NOT NULL;
CREATE INDEX IX_SIPARIS_TARIH ON SIPARIS (TARIH);
CREATE INDEX IX_SIPARIS_SUBEID ON SIPARIS (SUBEID);
CREATE UNIQUE INDEX UX_SIPARIS_KAYITANAHTARI ON SIPARIS (KAYITANAHTARI) WHERE KAYITANAHTARI IS NOT NULL;
-- A database made before the save key existed gets it from the program when
-- it opens it, or by hand:
--   ALTER TABLE SIPARIS ADD KAYITANAHTARI nvarchar(40) NULL;
--   CREATE UNIQUE INDEX UX_SIPARIS_KAYITANAHTARI ON SIPARIS (KAYITANAHTARI) WHERE KAYITANAHTARI IS NOT NULL;

CREATE TABLE SIPHAR (
    ID            int IDENTITY(1,1) NOT NULL CONSTRAINT PK_SIPHAR PRIMARY KEY,
    SIPARISID     int NULL,
    URUNID        int NULL,
    MIKTAR        float NULL,
    TED_ID        int NULL,
    DURUM         bit NULL,
    ILETIM_TARIHI datetime NULL
);
CREATE INDEX IX_SIPHAR_SIPARISID ON SIPHAR (SIPARISID);
CREATE INDEX IX_SIPHAR_TED_ID ON SIPHAR (TED_ID);
CREATE INDEX IX_SIPHAR_URUNID ON SIPHAR (URUNID);

-- A branch's orders newest first (the order picker of a branch user).
CREATE INDEX IX_SIPARIS_SUBEID_TARIH ON SIPARIS (SUBEID, TARIH);

-- Every order ID that is an orphan (an order without lines, or the key of lines
-- without their order), kept by the triggers below; the program removes the
-- orphans before the order windows open by reading this table alone.
CREATE TABLE YETIMADAY (
    SIPARISID int NOT NULL
);
CREATE INDEX IX_YETIMADAY_SIPARISID ON YETIMADAY (SIPARISID);

-- A trigger is a batch of its own: GO ends the batch before it (sqlcmd, SSMS).
GO
CREATE TRIGGER TR_SIPARIS_YETIM ON SIPARIS AFTER INSERT, UPDATE, DELETE AS
BEGIN
    SET NOCOUNT ON
    IF EXISTS (SELECT 1 FROM inserted) AND EXISTS (SELECT 1 FROM deleted) AND NOT UPDATE(ID) RETURN
    DELETE FROM YETIMADAY WHERE SIPARISID IN (SELECT ID FROM inserted UNION SELECT ID FROM deleted)
    INSERT INTO YETIMADAY (SIPARISID)
        SELECT A.K FROM (SELECT ID AS K FROM inserted UNION SELECT ID FROM deleted) A
        WHERE A.K IS NOT NULL
          AND (CASE WHEN EXISTS (SELECT 1 FROM SIPARIS WHERE SIPARIS.ID=A.K) THEN 1 ELSE 0 END)
              <> (CASE WHEN EXISTS (SELECT 1 FROM SIPHAR WHERE SIPHAR.SIPARISID=A.K) THEN 1 ELSE 0 END)
END;
GO
CREATE TRIGGER TR_SIPHAR_YETIM ON SIPHAR AFTER INSERT, UPDATE, DELETE AS
BEGIN
    SET NOCOUNT ON
    IF EXISTS (SELECT 1 FROM inserted) AND EXISTS (SELECT 1 FROM deleted) AND NOT UPDATE(SIPARISID) RETURN
    DELETE FROM YETIMADAY WHERE SIPARISID IN (SELECT SIPARISID FROM inserted UNION SELECT SIPARISID FROM deleted)
    INSERT INTO YETIMADAY (SIPARISID)
        SELECT A.K FROM (SELECT SIPARISID AS K FROM inserted UNION SELECT SIPARISID FROM deleted) A
        WHERE A.K IS NOT NULL
          AND (CASE WHEN EXISTS (SELECT 1 FROM SIPARIS WHERE SIPARIS.ID=A.K) THEN 1 ELSE 0 END)
              <> (CASE WHEN EXISTS (SELECT 1 FROM SIPHAR WHERE SIPHAR.SIPARISID=A.K) THEN 1 ELSE 0 END)
END;
GO

CREATE TABLE AYARLAR (
    SMSUSER   nvarchar(50) NULL,
    SMSPASS   nvarchar(50) NULL,
    SMSBASLIK nvarchar(50) NULL,
    MAILUSER  nvarchar(50) NULL,
    MAILPASS  nvarchar(50) NULL,
    MAILSMTP  nvarchar(50) NULL,
    MAILPORT  int NULL,
    SMSTURKCE bit NULL,
    SONSAAT   time(0) NULL
);

-- The dispatch record: one row per attempt per supplier and channel, and one
-- row per order line the attempt carried (MIKTAR as sent; ISARETLENDI 1 when
-- the attempt marked the line sent). A database made before these tables
-- existed gets them from the program at its next dispatch run.
CREATE TABLE ILETIM (
    ID        int IDENTITY(1,1) NOT NULL CONSTRAINT PK_ILETIM PRIMARY KEY,
    CALISMA   nvarchar(40) NULL,
    TARIH     datetime NULL,
    GUN       datetime NULL,
    KULLANICI nvarchar(50) NULL,
    TED_ID    int NULL,
    UNVAN     nvarchar(500) NULL,
    KANAL     nvarchar(10) NULL,
    ALICI     nvarchar(1000) NULL,
    KABUL     bit NULL,
    NEDENKODU nvarchar(30) NULL,
    NEDEN     nvarchar(1000) NULL,
    TEKNIK    nvarchar(2000) NULL,
    KOD       nvarchar(250) NULL
);
CREATE INDEX IX_ILETIM_TARIH ON ILETIM (TARIH);
CREATE INDEX IX_ILETIM_TED_ID ON ILETIM (TED_ID, TARIH);
CREATE INDEX IX_ILETIM_GUN ON ILETIM (GUN);

CREATE TABLE ILETIMHAR (
    ID          int IDENTITY(1,1) NOT NULL CONSTRAINT PK_ILETIMHAR PRIMARY KEY,
    ILETIMID    int NULL,
    SIPHARID    int NULL,
    SIPARISID   int NULL,
    MIKTAR      float NULL,
    ISARETLENDI bit NULL,
    ONCEKI      float NULL,
    IPTAL       bit NULL
);
CREATE INDEX IX_ILETIMHAR_ILETIMID ON ILETIMHAR (ILETIMID);
CREATE INDEX IX_ILETIMHAR_SIPHARID ON ILETIMHAR (SIPHARID);

-- Which run sends a supplier its lines of a day: a run claims a supplier before
-- it reads the lines and gives the claim up once the outcome is written; a
-- claim past BITIS (or of a run that died on this workstation) is free again.
CREATE TABLE ILETIMKILIT (
    TED_ID    int NOT NULL,
    GUN       datetime NOT NULL,
    CALISMA   nvarchar(40) NULL,
    ISTASYON  nvarchar(100) NULL,
    KULLANICI nvarchar(50) NULL,
    TARIH     datetime NULL,
    BITIS     datetime NULL
);
CREATE UNIQUE INDEX UX_ILETIMKILIT ON ILETIMKILIT (TED_ID, GUN);

-- Changes to order lines already sent, waiting to be told to their supplier
-- (written by the order window's save when "Bildirim" is answered "Evet"):
-- MIKTAR is the quantity the supplier has, IPTAL 1 for a deleted line,
-- ILETIMID the accepted message that told it (NULL while it waits).
CREATE TABLE DEGISIKLIK (
    ID        int IDENTITY(1,1) NOT NULL CONSTRAINT PK_DEGISIKLIK PRIMARY KEY,
    SIPHARID  int NULL,
    SIPARISID int NULL,
    SUBEID    int NULL,
    GUN       datetime NULL,
    TED_ID    int NULL,
    URUNID    int NULL,
    MIKTAR    float NULL,
    IPTAL     bit NULL,
    TARIH     datetime NULL,
    KULLANICI nvarchar(50) NULL,
    ILETIMID  int NULL
);
CREATE INDEX IX_DEGISIKLIK_GUN ON DEGISIKLIK (GUN);
CREATE INDEX IX_DEGISIKLIK_SIPHARID ON DEGISIKLIK (SIPHARID);
