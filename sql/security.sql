-- Kalawa: the routines through which the server itself checks who may do what.
-- Each statement ends at a line holding only $$. @OWNER@ is the account the
-- routines run as; @RIGHTS@ the rows of hakuser a staff account is saved with.
-- Every routine runs in the database it was created in: DATABASE() names it.

-- The calling account's name, without its host: USER() is the connected
-- caller even inside a routine or trigger that runs as its owner.
CREATE DEFINER=@OWNER@ FUNCTION kalawa_pemanggil() RETURNS varchar(200) CHARSET utf8mb4 NO SQL
RETURN LEFT(USER(), CHAR_LENGTH(USER()) - LOCATE('@', REVERSE(USER())))
$$

-- The staff member on the line (the user id of useram, as stored), or NULL
-- when the caller is not a staff account of this database: the gateway, the
-- shared account of an office not yet converted, an administrator.
CREATE DEFINER=@OWNER@ FUNCTION kalawa_staf() RETURNS varchar(200) CHARSET utf8mb4 READS SQL DATA
BEGIN
  DECLARE akun varchar(200) DEFAULT kalawa_pemanggil();
  DECLARE awal varchar(80) DEFAULT CONCAT(DATABASE(), ':');
  DECLARE tersimpan varchar(20) DEFAULT NULL;
  IF CHAR_LENGTH(akun) <= CHAR_LENGTH(awal) OR BINARY LEFT(akun, CHAR_LENGTH(awal)) <> BINARY awal THEN
    RETURN NULL;
  END IF;
  SET akun = SUBSTRING(akun, CHAR_LENGTH(awal) + 1);
  SELECT userid INTO tersimpan FROM useram WHERE userid = akun LIMIT 1;
  RETURN COALESCE(tersimpan, akun);
END
$$

CREATE DEFINER=@OWNER@ FUNCTION kalawa_gateway() RETURNS tinyint NO SQL
RETURN BINARY kalawa_pemanggil() = BINARY CONCAT(DATABASE(), '+gateway')
$$

-- The right is held now: a hakuser row with stat 1, read at every check, so a
-- right taken away holds from the next statement on.
CREATE DEFINER=@OWNER@ FUNCTION kalawa_hak(kunci varchar(20)) RETURNS tinyint READS SQL DATA
RETURN EXISTS (SELECT 1 FROM hakuser WHERE userid = kalawa_staf() AND hak = kunci AND stat = 1)
$$

CREATE DEFINER=@OWNER@ PROCEDURE kalawa_tolak(pesan varchar(250)) NO SQL
SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = pesan
$$

CREATE DEFINER=@OWNER@ PROCEDURE kalawa_perlu(kunci varchar(20), nama varchar(60)) READS SQL DATA
BEGIN
  IF NOT kalawa_hak(kunci) THEN
    CALL kalawa_tolak(CONCAT('Anda tidak mempunyai hak "', nama, '"'));
  END IF;
END
$$

-- An order or transfer paid this way must be settled before its approval
-- unless the payment method is stored with TIDAK.
CREATE DEFINER=@OWNER@ FUNCTION kalawa_perlu_lunas(cara varchar(20)) RETURNS tinyint READS SQL DATA
RETURN NOT EXISTS (SELECT 1 FROM carabayar WHERE carabayar = cara AND perlupelunasan = 'TIDAK')
$$

-- A server that speaks TLS takes Kalawa's accounts over TLS alone.
CREATE DEFINER=@OWNER@ FUNCTION kalawa_syarat_tls() RETURNS varchar(20) NO SQL
RETURN IF(@@have_ssl = 'YES', ' REQUIRE SSL', '')
$$

CREATE DEFINER=@OWNER@ PROCEDURE kalawa_jalankan(perintah text) MODIFIES SQL DATA
BEGIN
  SET @kalawa_perintah = perintah;
  PREPARE perintah_akun FROM @kalawa_perintah;
  EXECUTE perintah_akun;
  DEALLOCATE PREPARE perintah_akun;
  SET @kalawa_perintah = NULL;
END
$$

-- The database account of a staff member: created or given a new password
-- (the server's own hash, made by the program: the password itself never
-- travels in a statement), and given the role its rights call for. Only
-- names of this database's staff are ever built here.
CREATE DEFINER=@OWNER@ PROCEDURE kalawa_akun_staf(pengguna varchar(20), sandi varchar(41), kios tinyint)
MODIFIES SQL DATA
BEGIN
  DECLARE akun text DEFAULT CONCAT(QUOTE(CONCAT(DATABASE(), ':', LOWER(pengguna))), '@''%''');
  DECLARE peran varchar(80) DEFAULT CONCAT(DATABASE(), IF(kios, '+kios', '+staf'));
  DECLARE bukan varchar(80) DEFAULT CONCAT(DATABASE(), IF(kios, '+staf', '+kios'));
  IF sandi <> '' THEN
    CALL kalawa_jalankan(CONCAT('CREATE USER IF NOT EXISTS ', akun, ' IDENTIFIED BY PASSWORD ', QUOTE(sandi),
      kalawa_syarat_tls()));
    CALL kalawa_jalankan(CONCAT('ALTER USER ', akun, ' IDENTIFIED BY PASSWORD ', QUOTE(sandi), kalawa_syarat_tls()));
  END IF;
  BEGIN
    -- No account yet (kept without a password): it gets its role when it gets one.
    DECLARE EXIT HANDLER FOR 1133 BEGIN END;
    BEGIN
      -- A role that was never granted needs no revoking.
      DECLARE CONTINUE HANDLER FOR 1962 BEGIN END;
      CALL kalawa_jalankan(CONCAT('REVOKE ', QUOTE(bukan), ' FROM ', akun));
    END;
    CALL kalawa_jalankan(CONCAT('GRANT ', QUOTE(peran), ' TO ', akun));
    -- The role is on only once the account has made it its default: this
    -- lets the first login reach the database to do so.
    CALL kalawa_jalankan(CONCAT('GRANT SELECT ON `', REPLACE(DATABASE(), '`', '``'), '`.`produk` TO ', akun));
  END;
END
$$

-- Staff and their accounts are kept by holders of "Manajemen Staff" (or an
-- administrator), never by the gateway.
CREATE DEFINER=@OWNER@ PROCEDURE kalawa_perlu_manajer() READS SQL DATA
BEGIN
  IF kalawa_gateway() THEN
    CALL kalawa_tolak('Akun gateway tidak mengelola staff');
  END IF;
  IF kalawa_staf() IS NOT NULL THEN
    CALL kalawa_perlu('operator', 'Manajemen Staff');
  END IF;
END
$$

-- The staff window's save: the account, its 36 rights and its database
-- account, for a holder of "Manajemen Staff" (or an administrator).
CREATE DEFINER=@OWNER@ PROCEDURE kalawa_simpan_staf(pengguna varchar(20), sandi varchar(41), hak text, baru tinyint)
MODIFIES SQL DATA
BEGIN
  CALL kalawa_perlu_manajer();
  IF pengguna IS NULL OR pengguna = '' OR pengguna <> TRIM(pengguna) THEN
    CALL kalawa_tolak('User ID tidak boleh kosong atau diawali/diakhiri spasi');
  END IF;
  IF sandi IS NULL OR (sandi <> '' AND sandi NOT REGEXP '^[*][0-9A-F]{40}$') THEN
    CALL kalawa_tolak('Password tidak sah');
  END IF;
  IF baru AND EXISTS (SELECT 1 FROM useram WHERE userid = pengguna) THEN
    CALL kalawa_tolak(CONCAT('User ', pengguna, ' sudah ada'));
  END IF;
  IF NOT baru AND sandi = '' AND NOT EXISTS (SELECT 1 FROM useram WHERE userid = pengguna) THEN
    CALL kalawa_tolak(CONCAT('User "', pengguna,
      '" tidak ada lagi (mungkin sudah dihapus): isi Password untuk menyimpannya sebagai user baru. Data tidak disimpan.'));
  END IF;
  DELETE FROM hakuser WHERE userid = pengguna;
  DELETE FROM useram WHERE userid = pengguna;
  INSERT INTO useram (userid, pass, isadmin) VALUES (pengguna, '', IF(FIND_IN_SET('operator', hak), '1', '0'));
  INSERT INTO hakuser (userid, hak, stat) VALUES @RIGHTS@;
  CALL kalawa_akun_staf(pengguna, sandi, FIND_IN_SET('cselfcus', hak) > 0);
END
$$

CREATE DEFINER=@OWNER@ PROCEDURE kalawa_hapus_staf(pengguna varchar(20)) MODIFIES SQL DATA
BEGIN
  CALL kalawa_perlu_manajer();
  DELETE FROM hakuser WHERE userid = pengguna;
  DELETE FROM useram WHERE userid = pengguna;
  CALL kalawa_jalankan(CONCAT('DROP USER IF EXISTS ', QUOTE(CONCAT(DATABASE(), ':', LOWER(pengguna))), '@''%'''));
END
$$

-- An office still shared through one account: a staff member whose password
-- the program has just checked gets a database account of their own with it.
-- Only that shared account (not staff, not the gateway) may call it, and
-- never for a user id that has an account already.
CREATE DEFINER=@OWNER@ PROCEDURE kalawa_akun_pertama(pengguna varchar(20), sandi varchar(41)) MODIFIES SQL DATA
BEGIN
  IF kalawa_gateway() OR kalawa_staf() IS NOT NULL THEN
    CALL kalawa_tolak('Hanya akun bersama yang dapat membuat akun pertama');
  END IF;
  IF sandi NOT REGEXP '^[*][0-9A-F]{40}$' OR NOT EXISTS (SELECT 1 FROM useram WHERE userid = pengguna) THEN
    CALL kalawa_tolak('Password tidak sah');
  END IF;
  BEGIN
    -- An account made before keeps its password.
    DECLARE EXIT HANDLER FOR 1396 BEGIN END;
    CALL kalawa_jalankan(CONCAT('CREATE USER ', QUOTE(CONCAT(DATABASE(), ':', LOWER(pengguna))),
      '@''%'' IDENTIFIED BY PASSWORD ', QUOTE(sandi), kalawa_syarat_tls()));
    CALL kalawa_akun_staf(pengguna, '',
      EXISTS (SELECT 1 FROM hakuser WHERE userid = pengguna AND hak = 'cselfcus' AND stat = 1));
  END;
END
$$

-- The server's record of changes, for holders of "Manajemen Staff".
CREATE DEFINER=@OWNER@ SQL SECURITY DEFINER VIEW riwayat_staf AS
SELECT waktu, pengguna, tabel, aksi, kunci, lama, baru, idx FROM riwayat WHERE kalawa_hak('operator')
$$
